# End-to-end tests of the whole branding on the installed program (included from
# tests/sheet/CMakeLists.txt, which provides sheet_test_support). Each case installs the build
# tree into the test's own folder, so the program, the libraries, the machine module and the
# help file it finds are the installed ones.
if(NOT TARGET sheet_test_support)
  return()
endif()

set(e2e_branding_home ${CMAKE_BINARY_DIR}/test-home/e2e_branding_test)
kvl_add_test(e2e_branding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrandingE2ETest.cpp ${CMAKE_CURRENT_LIST_DIR}/XServer.cpp
  LIBS sheet_test_support
  ENV KVL_MACHINE=${e2e_branding_home}/machine/machine.img
  LABELS e2e)
target_compile_definitions(e2e_branding_test PRIVATE KVL_BUILD_DIR="${CMAKE_BINARY_DIR}"
  KVL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# What `cmake --install` installs must be built first.
add_dependencies(e2e_branding_test branding kvlmachine kvlmachine-driver Telvex brandinghelp
  markwise-help)
