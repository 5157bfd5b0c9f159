# SPDX-License-Identifier: MIT
# cpack -G DEB: a Debian package of the same install, under /usr. The shared libraries'
# packages come from dpkg-shlibdeps; what the programs load at run time without linking
# it is declared by hand: Qt's platform plugins (the window on X11 and Wayland).
# Refreshing the MIME, desktop and icon databases is left to the triggers of
# shared-mime-info, desktop-file-utils and the icon theme.
set(CPACK_PACKAGE_NAME zantorwin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZantorWin developers")
set(CPACK_PACKAGE_CONTACT "ZantorWin developers <zantorwin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ColecoVision emulator for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "ZantorWin runs ColecoVision game cartridges in a window or full screen, with sound, \
both hand controllers on the keyboard or game controllers, and an open boot ROM of its \
own. A headless runner tests cartridges without a display, for CI. The same emulator \
comes as a libretro core for RetroArch and the other libretro front ends.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "retroarch")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_GENERATOR DEB)
include(CPack)
