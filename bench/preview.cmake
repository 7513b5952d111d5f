# The preview and the Owner Details page at work: paint, refresh, keystroke, opening.
if(KVL_BUILD_UI AND TARGET brandingapp AND TARGET kvlmachine-driver
   AND EXISTS ${PROJECT_SOURCE_DIR}/app/owner/PreviewDlg.cpp
   AND EXISTS ${PROJECT_SOURCE_DIR}/app/owner/Branding.cpp)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  add_executable(preview_bench PreviewBench.cpp)
  target_link_libraries(preview_bench PRIVATE brandingapp benchmark::benchmark Qt6::Widgets Qt6::Test)
  add_dependencies(preview_bench kvlmachine-driver)
endif()
