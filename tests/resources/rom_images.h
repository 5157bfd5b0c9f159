// SPDX-License-Identifier: MIT
// Reads the boot ROM and demo cartridge images that the build assembles into ZW_BIN_DIR.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const std::string kBiosPath = std::string(ZW_BIN_DIR) + "/COLECO.ROM";
inline const std::string kDemoPath = std::string(ZW_BIN_DIR) + "/demo.rom";

// Empty when the file is missing.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
