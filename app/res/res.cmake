# The program's resources: string table, dialog templates, bitmaps, icons and help file.
# An object library, so that the tables' registrations (static objects) and the embedded
# images always reach the program, though nothing refers to them by name.
set(KVL_RES_DIR ${CMAKE_CURRENT_LIST_DIR})

find_package(Qt6 REQUIRED COMPONENTS Core)
# Bitmaps at :/res/bitmap/<id>.bmp, icons at :/res/icon/<id>.ico. Stored as they are: a few
# kilobytes each, read in place from the program's file, with no decompressor paged in for the
# first window's bitmap.
qt_add_resources(brandingres_images ${KVL_RES_DIR}/res.qrc OPTIONS --no-compress)

add_library(brandingres OBJECT
  ${KVL_RES_DIR}/Resource.h
  ${KVL_RES_DIR}/StringTable.cpp
  ${KVL_RES_DIR}/StringTableRegistrar.cpp
  ${KVL_RES_DIR}/DialogTemplates.h
  ${KVL_RES_DIR}/DialogTemplates.cpp
  ${KVL_RES_DIR}/Translations.h
  ${KVL_RES_DIR}/TranslatedLayout.cpp
  ${KVL_RES_DIR}/German.cpp
  ${KVL_RES_DIR}/French.cpp
  ${brandingres_images}
)
target_link_libraries(brandingres PUBLIC kvluser_headers poweron)

# The help files sit where the help window looks for them, in the build tree as when installed:
# <prefix>/share/markwise/help/branding.html beside <prefix>/bin/branding, and each translation
# in a folder named by its language (help/de/branding.html), which the help engine takes in that
# language.
set(KVL_HELP_LANGUAGES de fr)
set(KVL_HELP_FILE ${CMAKE_BINARY_DIR}/share/markwise/help/branding.html)
set(kvl_help_outputs ${KVL_HELP_FILE})
add_custom_command(
  OUTPUT ${KVL_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${KVL_RES_DIR}/help/branding.html ${KVL_HELP_FILE}
  DEPENDS ${KVL_RES_DIR}/help/branding.html
  COMMENT "Copying the help file"
)
install(FILES ${KVL_RES_DIR}/help/branding.html
  DESTINATION ${CMAKE_INSTALL_DATADIR}/markwise/help)
foreach(language ${KVL_HELP_LANGUAGES})
  set(output ${CMAKE_BINARY_DIR}/share/markwise/help/${language}/branding.html)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${KVL_RES_DIR}/help/${language}/branding.html ${output}
    DEPENDS ${KVL_RES_DIR}/help/${language}/branding.html
    COMMENT "Copying the ${language} help file"
  )
  list(APPEND kvl_help_outputs ${output})
  install(FILES ${KVL_RES_DIR}/help/${language}/branding.html
    DESTINATION ${CMAKE_INSTALL_DATADIR}/markwise/help/${language})
endforeach()
add_custom_target(brandinghelp ALL DEPENDS ${kvl_help_outputs})
add_dependencies(brandingres brandinghelp)

install(FILES ${KVL_RES_DIR}/icons/markwise-branding.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
