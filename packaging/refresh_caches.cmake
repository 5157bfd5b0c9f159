# SPDX-License-Identifier: MIT
# Brings the desktop's caches under ZW_REFRESH_SHARE (a share/ directory) up to date with
# the files there, after an install or an uninstall. Tools that are missing are skipped:
# the caches then stay as they were, which the desktop tolerates.
#
# An icon cache is refreshed only where one exists: without a cache the theme directories
# are read as they are, while a stale cache hides icons added after it.
find_program(ZW_UPDATE_MIME update-mime-database)
find_program(ZW_UPDATE_DESKTOP update-desktop-database)
find_program(ZW_UPDATE_ICONS gtk-update-icon-cache)

if(ZW_UPDATE_MIME AND IS_DIRECTORY "${ZW_REFRESH_SHARE}/mime/packages")
  execute_process(COMMAND "${ZW_UPDATE_MIME}" "${ZW_REFRESH_SHARE}/mime")
endif()
if(ZW_UPDATE_DESKTOP AND IS_DIRECTORY "${ZW_REFRESH_SHARE}/applications")
  execute_process(COMMAND "${ZW_UPDATE_DESKTOP}" -q "${ZW_REFRESH_SHARE}/applications")
endif()
if(ZW_UPDATE_ICONS AND EXISTS "${ZW_REFRESH_SHARE}/icons/hicolor/icon-theme.cache")
  execute_process(COMMAND "${ZW_UPDATE_ICONS}" -q -f -t "${ZW_REFRESH_SHARE}/icons/hicolor")
endif()
