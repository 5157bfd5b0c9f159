// SPDX-License-Identifier: MIT
// Cartridge images inside zip archives, read with libzip, as players keep them. An archive
// is read as images are (a regular file, a size limit), held in memory and never written
// out: its entries' names name nothing on the disk. Its entry count is bounded before any
// entry is looked at, and an image's uncompressed size before it is inflated; only the
// chosen image is inflated, its checksum checked by libzip as it is read. Refusals are
// clauses, as ReadImageFile's ("the archive holds no cartridge image (.rom, .col or .bin)").
//
// Threads: any; it holds no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/image_data.h"

// A collection of cartridges fits many times over; a larger file is no cartridge archive.
inline constexpr uint32_t kMaxArchiveBytes = 64u << 20;
inline constexpr uint64_t kMaxArchiveEntries = 1024;

// Whether `path` is to be read as an archive: its name ends in ".zip" (in any case), or the
// file begins with a zip archive's signature (a misnamed archive).
bool IsZipArchivePath(const std::string& path);

struct ArchiveImages {
  // The entries that are cartridge images (named *.rom, *.col or *.bin, in any case), in
  // the archive's order; directories and other files are left out.
  std::vector<std::string> names;
  std::string problem;  // why the archive cannot be read, as a clause; empty on success
};
ArchiveImages ListArchiveImages(const std::string& path);

// The image named `entry` (one of ListArchiveImages' names), or with `entry` empty the
// archive's only image, of 1 to `maxLength` bytes; an archive with several is refused.
ImageData ReadArchiveImage(const std::string& path, const std::string& entry, uint32_t maxLength);

// A cartridge image from a file: an archive's image as ReadArchiveImage reads it, any
// other file whole as ReadImageFile reads it (`entry` must then be empty).
ImageData ReadCartridgeImage(const std::string& path, const std::string& entry, uint32_t maxLength);
