// SPDX-License-Identifier: MIT
// The ".rom" file association, the freedesktop way: a shared-mime-info type for
// ColecoVision cartridges, a desktop entry that opens one with the program, the two icons
// in the user's icon theme, and the entry made the type's default application. The
// definitions here are the only ones: the install writes the same type, entry id and icons.
//
// Places, all per user: the description file (the first-run marker) and mimeapps.list
// under $XDG_CONFIG_HOME, everything else under $XDG_DATA_HOME (see settings_file.h for
// the fallbacks).
#pragma once

#include <string>
#include <string_view>

class MessageBoxes;

inline constexpr char kCartridgeMimeType[] = "application/x-colecovision-rom";
// Zip archives, which the program opens too: the entry lists it, so that file managers
// offer the program in "Open With" for them; it is made the default for cartridges only.
inline constexpr char kZipMimeType[] = "application/zip";
inline constexpr char kDesktopEntryId[] = "zantorwin.desktop";
// Icon theme names: the type's icon is found by its type name with "/" made "-".
inline constexpr char kProgramIconName[] = "zantorwin";
inline constexpr char kCartridgeIconName[] = "application-x-colecovision-rom";
inline constexpr char kMimePackageFile[] = "zantorwin.xml";

// The shared-mime-info package defining the cartridge type: recognised by its first two
// bytes, 0xAA 0x55 or 0x55 0xAA.
std::string CartridgeMimeXml();

// The desktop entry that opens a cartridge, or a zip archive, with `executablePath`.
std::string DesktopEntryText(const std::string& executablePath);

// `argument` as one argument of a desktop entry's Exec key: quoted and escaped when it
// holds a reserved character, percent signs doubled, then escaped as a string value.
std::string DesktopExecArgument(const std::string& argument);

// `mimeappsList` (the text of a mimeapps.list, possibly empty) with `desktopId` first in
// the [Default Applications] list of `mimeType`; every other line is kept as it was.
std::string WithDefaultApplication(std::string_view mimeappsList, std::string_view mimeType,
                                   std::string_view desktopId);

// Where the association lives, from the environment at the moment of the call; each path
// is empty when its base directory cannot be found.
struct AssociationPaths {
  std::string description;    // first-run marker holding the product description
  std::string mimePackage;    // the type's definition
  std::string cartridgeIcon;  // the type's 32 x 32 icon
  std::string programIcon;    // the program's 32 x 32 icon
  std::string desktopEntry;
  std::string mimeappsList;           // default applications
  std::string mimeDirectory;          // refreshed with update-mime-database
  std::string applicationsDirectory;  // refreshed with update-desktop-database
};
AssociationPaths CurrentAssociationPaths();

// On the first run (no description file), asks the association question
// (kMsgOfferAssociation); writes the description file whatever the answer, and on Yes the
// five entries of the association, then refreshes the desktop's databases when their tools
// exist. Each file that cannot be written shows kMsgAssociationFailed and the others are
// still tried. Returns 1.
int OfferFileAssociation(MessageBoxes& boxes, const std::string& executablePath);
