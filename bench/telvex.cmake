# Request round trips through Telvex and the emulated machine, device and ports.
if(TARGET kvlmachine AND TARGET kvlmachine-driver)
  add_executable(telvex_bench TelvexBench.cpp)
  # libsodium for the Argon2id baseline the password-carrying write is held against.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_SODIUM REQUIRED IMPORTED_TARGET libsodium)
  target_link_libraries(telvex_bench PRIVATE brandingfirmware benchmark::benchmark PkgConfig::BENCH_SODIUM)
  target_compile_definitions(telvex_bench PRIVATE KVL_MACHINE_TOOL="$<TARGET_FILE:kvlmachine>")
  add_dependencies(telvex_bench kvlmachine kvlmachine-driver)
endif()
