# kvl_add_test(NAME [SOURCES a.cpp ... LIBS x ...] [EXECUTABLE target] [WRAPPER cmd args ...]
#              [SETUP cmd args ...] [ENV K=V ...] [LABELS l ...] [TIMEOUT seconds])
# The one way to declare a test. It builds the GoogleTest executable NAME from SOURCES (or runs
# the existing test executable EXECUTABLE, for one program run in several set-ups) and registers
# it with ctest. Every test runs in the same clean environment: English whatever the session
# speaks, its own home and XDG folders under the build tree, no machine loaded unless it names
# one, so nothing touches the real home folder and the suite passes as root or a user, in any
# language, wherever the checkout is. Help goes to a double that records the requests in
# <home>/help-requests instead of starting the help viewer (a test of the viewer names it).
#   WRAPPER  runs the test through a command, which gets the test's command line after its own
#            arguments (scripts/xvfb-run-test: a real X server of its own).
#   SETUP    a command run before the test, in the same environment (a fixture of ctest's: the
#            test does not run when it fails); a program of this build is named by its target.
#   ENV      settings added to (or replacing) the clean environment.
# tests/README.md says which option a kind of test takes, and what tests/support holds.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
endif()

# Under the sanitizers every test, and every program it starts, reads the one suppression file
# for LeakSanitizer: the leaks at exit that belong to the toolkit or the font libraries, each
# line saying whose it is and why it is not ours.
set(KVL_TEST_SANITIZER_ENV "")
if(KVL_SANITIZE)
  set(KVL_TEST_SANITIZER_ENV
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()

function(kvl_add_test name)
  cmake_parse_arguments(T "" "EXECUTABLE;TIMEOUT" "SOURCES;LIBS;ENV;LABELS;WRAPPER;SETUP" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kvl_add_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(T_EXECUTABLE)
    set(program ${T_EXECUTABLE})
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(program ${name})
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  # The machine makes the folders of its default place only: a test that names its image has its
  # folder made here.
  foreach(setting IN LISTS T_ENV)
    if(setting MATCHES "^KVL_MACHINE=(/.+)/[^/]+$")
      file(MAKE_DIRECTORY ${CMAKE_MATCH_1})
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${program}>)
  # Every test speaks English unless it picks a language itself, whatever the session of the
  # person running the suite speaks (LC_ALL outranks the other locale settings; LANGUAGE is
  # gettext's list, which the toolkit reads too).
  set(env "LC_ALL=C.UTF-8;KVL_PSEUDO_LOCALE=0;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_STATE_HOME=${home}/state;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;XDG_CONFIG_DIRS=${home}/etc-xdg;KVL_MACHINE=none;QT_QPA_PLATFORM=offscreen;KVL_HELP_VIEWER=${PROJECT_SOURCE_DIR}/tests/support/help-viewer-double;KVL_HELP_RECORD=${home}/help-requests")
  list(APPEND env ${KVL_TEST_SANITIZER_ENV})
  # Later settings of a name replace earlier ones: ENV's win over the clean environment's.
  foreach(setting IN LISTS T_ENV)
    string(REGEX REPLACE "=.*" "" key "${setting}")
    list(FILTER env EXCLUDE REGEX "^${key}=")
  endforeach()
  list(APPEND env ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${env}"
    ENVIRONMENT_MODIFICATION "LANGUAGE=unset:"
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT})
  if(T_SETUP)
    list(POP_FRONT T_SETUP setup_program)
    if(TARGET ${setup_program})
      set(setup_program $<TARGET_FILE:${setup_program}>)
    endif()
    add_test(NAME ${name}_setup COMMAND ${setup_program} ${T_SETUP})
    set_tests_properties(${name}_setup PROPERTIES
      ENVIRONMENT "${env}"
      ENVIRONMENT_MODIFICATION "LANGUAGE=unset:"
      LABELS "${T_LABELS}"
      FIXTURES_SETUP ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name})
  endif()
endfunction()
