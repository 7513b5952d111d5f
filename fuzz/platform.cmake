# The platform's parsers of outside text, built from their sources (no windowing system): the
# profile file and the UTF-8 that the windowing system hands over.
kvl_add_fuzzer(fuzz_profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_profile.cpp
  ${PROJECT_SOURCE_DIR}/platform/user/desktop/Profile.cpp)
target_link_libraries(fuzz_profile PRIVATE kvlwing_user_desktop kvlkernel_headers)
kvl_add_fuzzer(fuzz_utf8_to_ansi SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_utf8_to_ansi.cpp
  ${PROJECT_SOURCE_DIR}/platform/kernel/Text.cpp)
target_link_libraries(fuzz_utf8_to_ansi PRIVATE kvlkernel_headers)
