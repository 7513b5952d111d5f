# The program `branding`: the application shell, the Owner Details page and the password
# dialogs in one static library (which the UI tests link and drive with their own application
# objects), and the program itself, which adds the one static application object and main.
file(GLOB brandingapp_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/shell/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/owner/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/password/*.cpp)
list(REMOVE_ITEM brandingapp_sources ${CMAKE_CURRENT_LIST_DIR}/shell/TheApp.cpp)

# brandingapp_code is compiled against the windows layer's headers only; brandingapp, which the
# tests and tools link, adds the layer's shared library; the program links the layer's objects
# itself (kvluser_linked).
add_library(brandingapp_code STATIC ${brandingapp_sources})
target_link_libraries(brandingapp_code PUBLIC brandingfirmware poweron kvluser_headers)
# The resources register themselves from static objects that nothing names, so an archive would
# drop them: every program or test that links brandingapp gets the resource objects linked in
# whole instead (do not link brandingres a second time).
target_sources(brandingapp_code INTERFACE $<TARGET_OBJECTS:brandingres>)
add_dependencies(brandingapp_code brandingres)
add_library(brandingapp INTERFACE)
target_link_libraries(brandingapp INTERFACE brandingapp_code kvluser)

add_executable(branding ${CMAKE_CURRENT_LIST_DIR}/shell/TheApp.cpp)
# The dynamic linker looks every symbol up in the process's libraries in load order, and the
# program's own needed libraries come first in it. At start the toolkit and the C++ runtime look
# up some 13,000 symbols of their own; with the toolkit and the runtime named first, those
# look-ups end before they reach the platform libraries and Telvex (40,000 probes of our libraries
# at start down to 13,000).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_libraries(branding PRIVATE
    -Wl,--push-state,--no-as-needed Qt6::Widgets Qt6::Gui Qt6::Core
    -l:libstdc++.so.6 -l:libm.so.6 -l:libgcc_s.so.1 -l:libc.so.6 -Wl,--pop-state)
endif()
target_link_libraries(branding PRIVATE brandingapp_code kvlmain kvluser_linked)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # What the program does not use of the layer is left out.
  target_link_options(branding PRIVATE -Wl,--gc-sections)
endif()
# The emulated machine is loaded by the platform at start; build it with the program so that
# `make run` finds it.
if(TARGET kvlmachine-driver)
  add_dependencies(branding kvlmachine-driver)
endif()
install(TARGETS branding RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Renders every window of the program to a PNG file (scripts/screenshots).
add_executable(branding-shots ${CMAKE_CURRENT_LIST_DIR}/shell/shots/BrandingShots.cpp)
target_link_libraries(branding-shots PRIVATE brandingapp)
