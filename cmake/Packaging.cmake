# The Debian package (scripts/package.sh runs cpack -G DEB):
#   /usr/lib/telvaran/     Telvaran and Ravelkin
#   /usr/share/telvaran/   the default Telvaran.Conf, the e-mail template, the vendor schema and
#                          prepare-appdir.sh, which telvaran-setup runs
#   /usr/bin/              telvaran-setup <folder> (a program folder) and telvaran (the desktop start)
#   icon and desktop entry
# The package is made from what is built: packaging builds nothing itself (no install-all step), so
# the package test can run on a build without running the whole build again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS Telvaran Ravelkin RUNTIME DESTINATION lib/telvaran)
# The office suite's UNO libraries are found through the run path the build gives; keep it.
set_target_properties(Telvaran PROPERTIES INSTALL_RPATH_USE_LINK_PATH ON)
install(FILES config/Telvaran.Conf config/Telvaran.Tpl src/vendorlink/sql/VendorSchema.sql
        DESTINATION share/telvaran)
install(PROGRAMS scripts/prepare-appdir.sh DESTINATION share/telvaran)
install(PROGRAMS packaging/telvaran-setup packaging/telvaran DESTINATION bin)
install(FILES packaging/telvaran.desktop DESTINATION share/applications)
install(FILES packaging/telvaran.svg DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvaran)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Telvaran <telvaran@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zent programlarının bildirim alanı yardımcısı")
set(CPACK_PACKAGE_DESCRIPTION
    "Telvaran, mali müşavir bürolarında Zent programlarının isteklerini yerine getiren, bildirim alanında çalışan yardımcıdır; Ravelkin bu istekleri ona iletir.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Stripped programs: the debug information stays in the build.
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, found by dpkg-shlibdeps; besides them what telvaran-setup runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "openssl, sqlite3, libqt6sql6-sqlite")
# The office suite fills spreadsheets and the browser drives the government sites; the tray
# program runs without them; only the commands that need one fail, with an error of their own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc, chromium, chromium-driver")
include(CPack)
