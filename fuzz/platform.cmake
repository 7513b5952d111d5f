# The platform's parsers of outside text: the profile file, built from its source (the windows
# layer it belongs to is not built for the fuzzers), and the UTF-8 that the windowing system
# hands over, in the kernel library.
kvl_add_fuzzer(fuzz_profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_profile.cpp
  ${PROJECT_SOURCE_DIR}/platform/user/desktop/Profile.cpp
  ${PROJECT_SOURCE_DIR}/platform/user/desktop/IniText.cpp
  ${PROJECT_SOURCE_DIR}/platform/user/desktop/TextFile.cpp
  ${PROJECT_SOURCE_DIR}/posix/PrivateGroup.cpp)
target_include_directories(fuzz_profile PRIVATE ${PROJECT_SOURCE_DIR})
kvl_add_fuzzer(fuzz_utf8_to_ansi SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_utf8_to_ansi.cpp
  LIBS kvlkernel)
