# The owner details record as the firmware may hand it back.
kvl_add_fuzzer(fuzz_split_owner_record SOURCES firmware_split_owner_record.cpp LIBS brandingfirmware)
