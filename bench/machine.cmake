# The parts of one firmware request inside the emulated machine.
add_executable(machine_bench MachineBench.cpp)
target_link_libraries(machine_bench PRIVATE kvlmachine_core benchmark::benchmark)
