# The platform's parsers of outside text: the profile file, in a library of the desktop wing's
# profile sources alone (the windows layer it belongs to is not built for the fuzzers), and the
# UTF-8 that the windowing system hands over, in the kernel library.
kvl_add_fuzzer(fuzz_profile SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_profile.cpp
  LIBS kvlprofile)
kvl_add_fuzzer(fuzz_utf8_to_ansi SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_utf8_to_ansi.cpp
  LIBS kvlkernel)
