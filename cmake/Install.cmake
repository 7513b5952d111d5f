# Desktop integration and the Debian package. The programs, libraries, machine module, help file
# and icon install themselves where they are built; this adds what a Linux desktop looks for:
#
#   <prefix>/share/applications/markwise-branding.desktop   the menu entry
#   <sysconfdir>/xdg/autostart/Branding.desktop              the machine-wide log-on start
#
# The autostart entry is what the Run value "Branding" is on Windows: the program starts at every
# log-on until the first branding deletes the entry (or, where the user may not delete it, hides
# it for that user). It goes to the system's own folder, /etc/xdg/autostart for a /usr install
# and <prefix>/etc/xdg/autostart otherwise; the program finds it as the first folder of
# $XDG_CONFIG_DIRS (default /etc/xdg).
#
# Both entries name the installed program by its full path, so they are written when the tree is
# installed, for the prefix it is installed to (also `cmake --install build --prefix DIR`).
#
# `make deb` (cpack -G DEB in the build folder) packages the same tree for /usr.
if(NOT KVL_BUILD_UI)
  return()
endif()

set(KVL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(CODE "
  set(KVL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/branding\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(kvl_sysconfdir /etc)
  else()
    set(kvl_sysconfdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}\")
  endif()
  set(kvl_staging \"${CMAKE_BINARY_DIR}/packaging/\${CMAKE_INSTALL_CONFIG_NAME}\")
  configure_file(\"${KVL_PACKAGING_DIR}/markwise-branding.desktop.in\"
    \"\${kvl_staging}/markwise-branding.desktop\" @ONLY)
  configure_file(\"${KVL_PACKAGING_DIR}/Branding.desktop.in\"
    \"\${kvl_staging}/Branding.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
    TYPE FILE FILES \"\${kvl_staging}/markwise-branding.desktop\")
  file(INSTALL DESTINATION \"\${kvl_sysconfdir}/xdg/autostart\"
    TYPE FILE FILES \"\${kvl_staging}/Branding.desktop\")
")

# The Debian package: installed for /usr into a staging folder (DESTDIR), so that the entries
# above name /usr/bin/branding and the autostart entry lands in /etc/xdg/autostart.
set(CPACK_PACKAGE_NAME markwise-branding)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel Markwise <markwise@korvel.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Brands the computer's firmware with its owner's details (Markwise)")
set(CPACK_PACKAGE_DESCRIPTION
  "The branding program writes the owner's name, address and telephone number into the firmware, which shows them at every start, and sets the firmware password that guards them. It comes with an emulated machine (kvlmachine) for computers without that firmware.")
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
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/xdg/autostart/Branding.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
