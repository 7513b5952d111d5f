# The program `branding`: the application shell, the Owner Details page and the password
# dialogs in one static library (which the UI tests link and drive with their own application
# objects), and the program itself, which adds the one static application object and main.
file(GLOB brandingapp_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/shell/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/owner/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/password/*.cpp)
list(REMOVE_ITEM brandingapp_sources ${CMAKE_CURRENT_LIST_DIR}/shell/TheApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/owner/PowerOnScreen.cpp)

add_library(brandingapp STATIC ${brandingapp_sources})
target_link_libraries(brandingapp PUBLIC brandingfirmware brandingscreen kvluser)
# The resources register themselves from static objects that nothing names, so an archive would
# drop them: every program or test that links brandingapp gets the resource objects linked in
# whole instead (do not link brandingres a second time).
target_sources(brandingapp INTERFACE $<TARGET_OBJECTS:brandingres>)
add_dependencies(brandingapp brandingres)

add_executable(branding ${CMAKE_CURRENT_LIST_DIR}/shell/TheApp.cpp)
target_link_libraries(branding PRIVATE brandingapp kvlmain)
# The emulated machine is loaded by the platform at start; build it with the program so that
# `make run` finds it.
if(TARGET kvlmachine-driver)
  add_dependencies(branding kvlmachine-driver)
endif()
install(TARGETS branding RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Renders every window of the program to a PNG file (scripts/screenshots).
add_executable(branding-shots ${CMAKE_CURRENT_LIST_DIR}/shell/shots/BrandingShots.cpp)
target_link_libraries(branding-shots PRIVATE brandingapp)
