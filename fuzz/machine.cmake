# The machine's parsers: the image loader and the SMI handler's request decoder.
kvl_add_fuzzer(fuzz_image_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_image_loader.cpp
  LIBS kvlmachine_core)
kvl_add_fuzzer(fuzz_request_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_request_decoder.cpp
  LIBS kvlmachine_core)
# A journal line as a person or another program may have left it.
kvl_add_fuzzer(fuzz_journal_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_journal_line.cpp
  LIBS kvlmachine_core)
# The owner details record as the device receives it in a WriteBrandingText block.
kvl_add_fuzzer(fuzz_owner_record_write
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_owner_record_write.cpp LIBS kvlmachine_core)
# The record view and the power-on screen of kvlmachine.
kvl_add_fuzzer(fuzz_power_on_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_power_on_screen.cpp
  LIBS kvlmachine_tool)
