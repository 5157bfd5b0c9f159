# SPDX-License-Identifier: MIT
# Undoes the last plain install: removes every file named in MANIFEST (the list of installed
# files that install writes beside install_manifest.txt),
# refreshes the desktop's caches it had touched, then removes what is left only because of
# it: a cache that now describes nothing, and the directories that are now empty, up to the
# prefix. The prefix's own bin/, lib/ and share/ stay: they belong to the hierarchy, not to
# this program. Nothing else is touched, in particular not the user's settings, the
# association the program may have written per user, or a COLECO.ROM of the user's own.
#
#   cmake -DMANIFEST=<build>/installed_files.txt -P uninstall.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (no install was made "
                      "from this build directory, or it was uninstalled already)")
endif()
file(STRINGS "${MANIFEST}" installed)

# The prefix, from the program the install put there (a build that left programs out
# installed only some of them).
set(programs "bin/zantorwin|bin/zantorwin-headless|lib/libretro/zantorwin_libretro\\.so")
set(prefix "")
foreach(file IN LISTS installed)
  if(file MATCHES "^(.*)/(${programs})$")
    set(prefix "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(prefix STREQUAL "")
  message(FATAL_ERROR "${MANIFEST} names no bin/zantorwin, bin/zantorwin-headless or "
                      "lib/libretro/zantorwin_libretro.so: not an install of this program")
endif()

set(directories "")
foreach(file IN LISTS installed)
  set(path "${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(directory "${path}" DIRECTORY)
  list(APPEND directories "${directory}")
endforeach()

set(ZW_REFRESH_SHARE "${prefix}/share")
include("${CMAKE_CURRENT_LIST_DIR}/refresh_caches.cmake")

# A MIME database built from no packages at all, and a desktop cache of no entries, only
# remain because the install made them.
set(mime "${prefix}/share/mime")
file(GLOB packages "${mime}/packages/*")
if(IS_DIRECTORY "${mime}" AND NOT packages)
  foreach(name aliases generic-icons globs globs2 icons magic mime.cache subclasses treemagic
               types version XMLnamespaces)
    file(REMOVE "${mime}/${name}")
  endforeach()
  file(GLOB types LIST_DIRECTORIES true "${mime}/*")
  list(APPEND directories ${types} "${mime}/packages")
endif()
set(applications "${prefix}/share/applications")
file(GLOB entries "${applications}/*.desktop")
if(NOT entries)
  file(REMOVE "${applications}/mimeinfo.cache")
endif()

# Deepest first, so that a parent is looked at after its children.
list(REMOVE_DUPLICATES directories)
list(SORT directories ORDER DESCENDING)
set(kept "${prefix}" "${prefix}/bin" "${prefix}/lib" "${prefix}/share")
foreach(directory IN LISTS directories)
  while(IS_DIRECTORY "${directory}" AND NOT directory IN_LIST kept)
    string(FIND "${directory}" "${prefix}/" at)
    if(NOT at EQUAL 0)
      break()
    endif()
    # rmdir removes only an empty directory.
    execute_process(COMMAND rmdir "${directory}" RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      break()
    endif()
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()

# The record is spent: a second uninstall has nothing to undo.
file(REMOVE "${MANIFEST}")
