# The machine's parsers: the image loader and the SMI handler's request decoder.
kvl_add_fuzzer(fuzz_image_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_image_loader.cpp
  LIBS kvlmachine_core)
kvl_add_fuzzer(fuzz_request_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_request_decoder.cpp
  LIBS kvlmachine_core)
