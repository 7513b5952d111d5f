# kvl_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [ENV K=V ...] [LABELS l ...])
# Declares one GoogleTest executable and registers it with ctest. Every test runs with its own
# XDG folders under the build tree and with no machine loaded unless it names one, so nothing
# touches the real home folder. Help goes to a double that records the requests in
# <home>/help-requests instead of starting the help viewer (a test of the viewer names it).
find_package(GTest REQUIRED)

# Under the sanitizers every test, and every program it starts, reads the one suppression file
# for LeakSanitizer: the leaks at exit that belong to the toolkit or the font libraries, each
# line saying whose it is and why it is not ours.
set(KVL_TEST_SANITIZER_ENV "")
if(KVL_SANITIZE)
  set(KVL_TEST_SANITIZER_ENV
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()

function(kvl_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  # The machine makes the folders of its default place only: a test that names its image has its
  # folder made here.
  foreach(setting IN LISTS T_ENV)
    if(setting MATCHES "^KVL_MACHINE=(/.+)/[^/]+$")
      file(MAKE_DIRECTORY ${CMAKE_MATCH_1})
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${name})
  # Every test speaks English unless it picks a language itself, whatever the session of the
  # person running the suite speaks.
  set(env "LC_ALL=C.UTF-8;KVL_PSEUDO_LOCALE=0;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_STATE_HOME=${home}/state;XDG_RUNTIME_DIR=${home}/run;XDG_CONFIG_DIRS=${home}/etc-xdg;KVL_MACHINE=none;QT_QPA_PLATFORM=offscreen;KVL_HELP_VIEWER=${PROJECT_SOURCE_DIR}/tests/support/help-viewer-double;KVL_HELP_RECORD=${home}/help-requests")
  list(APPEND env ${KVL_TEST_SANITIZER_ENV} ${T_ENV})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${env}"
    LABELS "${T_LABELS}"
    TIMEOUT 600)
endfunction()
