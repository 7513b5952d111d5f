# Start-up against the toolkit alone: a bare Qt dialog program and the probe that times both
# (scripts/bench runs them on a private X server).
if(KVL_BUILD_UI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  find_package(X11 REQUIRED)
  add_executable(bare_dialog startup/BareDialog.cpp)
  target_link_libraries(bare_dialog PRIVATE Qt6::Widgets)
  add_executable(startup_probe startup/StartupProbe.cpp)
  target_link_libraries(startup_probe PRIVATE X11::X11)
endif()
