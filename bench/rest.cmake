# Every window of the program at rest: paints and processor time while nothing happens.
if(TARGET kvlatrest)
  add_executable(rest_bench RestBench.cpp)
  target_link_libraries(rest_bench PRIVATE kvlatrest)
  add_dependencies(rest_bench kvlmachine-driver)
endif()
