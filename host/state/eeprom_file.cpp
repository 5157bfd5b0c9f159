// SPDX-License-Identifier: MIT
#include "host/state/eeprom_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host/files/image_file.h"
#include "host/files/user_paths.h"
#include "host/state/state_file.h"

// Keeps a cartridge's EEPROM between runs: the path is built from the cartridge's digest, a load
// hands the file's bytes to the board, and a store writes them back through WriteFileAtomically.
// Without a data directory the path is empty, which a caller has to tell apart from a usable one.
std::string EepromFilePath(const CartridgeDigest& cartridge) {
  const std::string data = XdgDataHome();
  if (data.empty()) return {};
  return data + "/zantorwin/saves/" + DigestHex(cartridge) + ".eeprom";
}

EepromFileLoad LoadEepromFile(CartridgeBoard& board, const std::string& path,
                              std::string* problem) {
  if (board.GetEeprom() == nullptr) {
    if (problem != nullptr) *problem = "the cartridge's board has no EEPROM";
    return EepromFileLoad::Refused;
  }
  // Using lstat, a dangling link counts as present and is not reported as Missing. Errors other
  // than an absent path fall through to the read below, which supplies the problem text.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return EepromFileLoad::Missing;
  }
  const ImageData file = ReadImageFile(path, SerialEeprom::kMaxSize);
  if (!file.data) {
    if (problem != nullptr) *problem = file.problem;
    return EepromFileLoad::Refused;
  }
  return board.TakeEepromBytes(file.data.get(), file.length, problem) ? EepromFileLoad::Loaded
                                                                      : EepromFileLoad::Refused;
}

bool StoreEepromFile(const SerialEeprom& eeprom, const std::string& path, std::string* problem) {
  return StoreEepromFile(eeprom.GetBytes(), eeprom.GetSize(), path, problem);
}

bool StoreEepromFile(const uint8_t* bytes, size_t size, const std::string& path,
                     std::string* problem) {
  const std::filesystem::path directory = std::filesystem::path(path).parent_path();
  std::error_code error;
  // An existing directory keeps its mode; only a missing one is created and narrowed to its owner.
  // Errors here are not reported, as an unusable directory makes the write below fail with its own
  // message.
  if (!directory.empty() && !std::filesystem::is_directory(directory, error)) {
    std::filesystem::create_directories(directory, error);
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  }
  return WriteFileAtomically(path, bytes, size, problem);
}
