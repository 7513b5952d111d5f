# Desktop integration and the Debian package. The programs, libraries, machine module, help file
# and icon install themselves where they are built; this adds what a Linux desktop and Debian
# look for:
#
#   <prefix>/share/applications/markwise-branding.desktop   the menu entry, named as the program
#                                                           names it (app/res/desktop-entry), which
#                                                           is its windows' X11 class and Wayland
#                                                           application id
#   <prefix>/share/applications/markwise-help.desktop       the help viewer's entry, not in the
#                                                           menu (NoDisplay): named as its windows'
#                                                           class and application id, so desktops
#                                                           name it and draw its icon
#   <KVL_AUTOSTART_DIR>/Branding.desktop                    the machine-wide log-on start
#   <prefix>/share/man/man1/branding.1.gz, kvlmachine.1.gz, markwise-help.1.gz  the manual pages
#   <prefix>/share/doc/markwise-branding/                   copyright and changelog
#
# The autostart entry is what the Run value "Branding" is on Windows: the program starts at every
# log-on until the first branding deletes the entry (or, where the user may not delete it, hides
# it for that user). Desktops look for it in $XDG_CONFIG_HOME/autostart and in the autostart
# folder of each folder of $XDG_CONFIG_DIRS, which is /etc/xdg unless the session says
# otherwise; none looks under /usr/local/etc. So the entry goes to /etc/xdg/autostart whatever
# the prefix (a staging DESTDIR still comes first); KVL_AUTOSTART_DIR names another folder.
#
# Both entries name the installed program by its full path, so they are written when the tree is
# installed, for the prefix it is installed to (also `cmake --install build --prefix DIR`).
#
# `make deb` (cpack -G DEB in the build folder) packages the same tree for /usr.
if(NOT KVL_BUILD_UI)
  return()
endif()

set(KVL_AUTOSTART_DIR /etc/xdg/autostart CACHE PATH
  "Where the log-on start entry is installed: a folder the desktops read")

# The private libraries find each other, and the machine module, in their own folder.
set_target_properties(kvlkernel kvldriverloader Telvex PROPERTIES INSTALL_RPATH "$ORIGIN")
if(TARGET kvlmachine-driver)
  set_target_properties(kvlmachine-driver PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# Manual pages and the changelog, compressed as Debian keeps them (gzip -9n: no name, no time,
# so that the package is the same from every build).
find_program(KVL_GZIP gzip REQUIRED)
set(kvl_doc_outputs)
foreach(source
    ${PROJECT_SOURCE_DIR}/docs/man/branding.1
    ${PROJECT_SOURCE_DIR}/docs/man/kvlmachine.1
    ${PROJECT_SOURCE_DIR}/docs/man/markwise-help.1
    ${PROJECT_SOURCE_DIR}/packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${KVL_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND kvl_doc_outputs ${output})
endforeach()
add_custom_target(kvl_packaging_docs ALL DEPENDS ${kvl_doc_outputs})
install(FILES ${CMAKE_BINARY_DIR}/packaging/branding.1.gz
              ${CMAKE_BINARY_DIR}/packaging/kvlmachine.1.gz
              ${CMAKE_BINARY_DIR}/packaging/markwise-help.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/markwise-branding)

set(KVL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The menu entry's name is the one the program gives its windows (WinApp.cpp reads it from the
# program's resources).
file(STRINGS ${PROJECT_SOURCE_DIR}/app/res/desktop-entry KVL_DESKTOP_ENTRY LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/res/desktop-entry)
install(CODE "
  set(KVL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/branding\")
  set(KVL_INSTALLED_HELP_VIEWER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/markwise-help\")
  set(KVL_DESKTOP_ENTRY ${KVL_DESKTOP_ENTRY})
  set(kvl_staging \"${CMAKE_BINARY_DIR}/packaging/\${CMAKE_INSTALL_CONFIG_NAME}\")
  configure_file(\"${KVL_PACKAGING_DIR}/markwise-branding.desktop.in\"
    \"\${kvl_staging}/${KVL_DESKTOP_ENTRY}.desktop\" @ONLY)
  configure_file(\"${KVL_PACKAGING_DIR}/markwise-help.desktop.in\"
    \"\${kvl_staging}/markwise-help.desktop\" @ONLY)
  configure_file(\"${KVL_PACKAGING_DIR}/Branding.desktop.in\"
    \"\${kvl_staging}/Branding.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
    TYPE FILE FILES \"\${kvl_staging}/${KVL_DESKTOP_ENTRY}.desktop\"
                    \"\${kvl_staging}/markwise-help.desktop\")
  file(INSTALL DESTINATION \"${KVL_AUTOSTART_DIR}\"
    TYPE FILE FILES \"\${kvl_staging}/Branding.desktop\")
")

# The Debian package: installed for /usr into a staging folder (DESTDIR), so that the entries
# above name /usr/bin/branding.
set(CPACK_PACKAGE_NAME markwise-branding)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel Markwise <markwise@korvel.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Brands the computer's firmware with its owner's details (Markwise)")
# Lines of the extended description stay within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "The branding program writes the owner's name, address and telephone
number into the firmware, which shows them at every start, and sets the
firmware password that guards them. It comes with an emulated machine
(kvlmachine) for computers without that firmware.")
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The packages of the shared libraries the binaries link (Qt 6, libsodium, the C++ runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# The autostart entry is a configuration file. The first branding deletes it, and dpkg then
# keeps it deleted through upgrades instead of bringing the log-on start back.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "${KVL_AUTOSTART_DIR}/Branding.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The libraries live in the package's own folder, which the dynamic linker's cache does not
# cover, so the package needs no ldconfig. CPack calls it from postinst and postrm for any
# library below /usr/lib; the package is rebuilt without those two scripts.
set(CPACK_POST_BUILD_SCRIPTS ${KVL_PACKAGING_DIR}/WithoutLdconfig.cmake)
include(CPack)
