# End-to-end tests of the whole branding on the installed program (included from
# tests/sheet/CMakeLists.txt, which provides sheet_test_support). Each case installs the build
# tree into the test's own folder, so the program, the libraries, the machine module and the
# help file it finds are the installed ones.
if(NOT TARGET sheet_test_support OR NOT TARGET kvltest_e2e)
  return()
endif()

# An end-to-end test of the installed program, on a machine image of its own.
# Sources after the first are more of tests/e2e.
function(kvl_add_installed_e2e_test name source)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/)
  kvl_add_test(${name}
    SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source} ${ARGN}
    LIBS sheet_test_support kvltest_e2e
    ENV KVL_MACHINE=${home}/machine/machine.img
    LABELS e2e)
  target_compile_definitions(${name} PRIVATE KVL_BUILD_DIR="${CMAKE_BINARY_DIR}"
    KVL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # What `cmake --install` installs must be built first.
  add_dependencies(${name} branding kvlmachine kvlmachine-driver Telvex brandinghelp
    markwise-help kvl_packaging_docs)
endfunction()

kvl_add_installed_e2e_test(e2e_branding_test BrandingE2ETest.cpp)
# On GNOME's compositor, headless, as a Wayland client; on sway (wlroots) and on KWin, headless;
# beside them, under the sanitizers, a client of ours that leaks on purpose.
kvl_add_installed_e2e_test(e2e_wayland_test WaylandE2ETest.cpp WaylandSession.cpp)
kvl_add_installed_e2e_test(e2e_sway_test SwayE2ETest.cpp WaylandSession.cpp)
kvl_add_installed_e2e_test(e2e_kwin_test KWinE2ETest.cpp WaylandSession.cpp)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(wayland_leak_probe ${CMAKE_CURRENT_LIST_DIR}/LeakProbe.cpp)
target_link_libraries(wayland_leak_probe PRIVATE Qt6::Widgets)
add_dependencies(e2e_wayland_test wayland_leak_probe)
target_compile_definitions(e2e_wayland_test PRIVATE
  KVL_LEAK_PROBE="$<TARGET_FILE:wayland_leak_probe>"
  KVL_SANITIZED=$<BOOL:${KVL_SANITIZE}>)
