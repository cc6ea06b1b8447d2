# The Debian package: `cpack -G DEB` in the build folder makes vorlan_<version>_amd64.deb with both
# programs in /usr/bin, the desktop entry and icon, and the (disabled) units of the nightly GPS check.

# The desktop entry and the icon in the hicolor theme.
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/vorlan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/vorlan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/vorlan-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME vorlan.png)
# The nightly GPS check: the units (enabled by the administrator) and an example of their settings.
install(FILES ${PROJECT_SOURCE_DIR}/data/systemd/vorlan-gps-check.service
              ${PROJECT_SOURCE_DIR}/data/systemd/vorlan-gps-check.timer
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/data/systemd/vorlan-gps-check.env
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorlan/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorlan")
set(CPACK_PACKAGE_CONTACT "Vorlan maintainers <vorlan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Weighing acts, talons and reference data of a regional waste operator")
set(CPACK_PACKAGE_DESCRIPTION
    "Vorlan keeps the register of weighing acts of municipal solid waste delivered to the operator's\n"
    "landfills in a shared Firebird database, issues talons, prints documents from stored report\n"
    "templates and checks deliveries against GPS tracks. vorlan-cli runs its headless commands\n"
    "(new and demo databases, schema upgrade, printing, the nightly GPS check).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # vorlan_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6, zint, qrencode, libxlsxwriter, zlib) from dpkg-shlibdeps; what
# they load at run time named here: the Firebird client and its embedded engine, Qt's platform and SVG
# plugins, Qt's Russian translations, the fonts of printed documents.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfbclient2, firebird3.0-server-core, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-utils")
include(CPack)
