// SPDX-License-Identifier: MIT
// Writes the freedesktop files of an install (the MIME type, the desktop entry, the two
// icons) into a share/ tree, with the definitions, names and places the program's own
// first-run association uses: the tree is laid out as that association lays out
// $XDG_DATA_HOME, so an installed copy and a per-user association cannot disagree.
//
//   zantorwin-freedesktop tree SHARE_DIRECTORY EXECUTABLE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "frontends/desktop/file_association.h"
#include "resources/icons/icons.h"

namespace {

bool Write(const std::string& path, std::string_view contents) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) std::fprintf(stderr, "zantorwin-freedesktop: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string_view(argv[1]) != "tree" || argv[2][0] != '/') {
    std::fputs("usage: zantorwin-freedesktop tree ABSOLUTE_SHARE_DIRECTORY EXECUTABLE\n", stderr);
    return 2;
  }
  setenv("XDG_DATA_HOME", argv[2], 1);
  const AssociationPaths paths = CurrentAssociationPaths();
  const bool written = Write(paths.mimePackage, CartridgeMimeXml()) &&
                       Write(paths.desktopEntry, DesktopEntryText(argv[3])) &&
                       Write(paths.programIcon, IconPng(kProgramIcon)) &&
                       Write(paths.cartridgeIcon, IconPng(kCartridgeIcon));
  return written ? 0 : 1;
}
