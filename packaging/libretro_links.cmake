# SPDX-License-Identifier: MIT
# Part of the install: under /usr (the package, a distribution's build), relative links to
# the libretro core and its description from where Debian's RetroArch looks for them, so
# that it lists the core without being pointed at lib/libretro/. ZW_MULTIARCH is the
# library architecture (x86_64-linux-gnu); without one there is nothing to link from.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND ZW_MULTIARCH)
  foreach(entry
      "lib/${ZW_MULTIARCH}/libretro/zantorwin_libretro.so|../../libretro/zantorwin_libretro.so"
      "share/libretro/info/zantorwin_libretro.info|../../../lib/libretro/zantorwin_libretro.info")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 target)
    set(link "$ENV{DESTDIR}/usr/${path}")
    get_filename_component(directory "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${directory}")
    message(STATUS "Installing: ${link} -> ${target}")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "/usr/${path}")
  endforeach()
endif()
