// SPDX-License-Identifier: MIT
// An image the machine takes in (a boot ROM, a cartridge, a state) as the host read it: the
// bytes, or why there are none. The core reads no files; the host does, and hands over
// this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct ImageData {
  std::unique_ptr<uint8_t[]> data;
  uint32_t length = 0;
  // Why the image could not be read, as a clause ("the file is empty"); empty on success.
  std::string problem;
};

// The clause of an image longer than its kind allows.
inline std::string TooLongClause(uint64_t length, uint64_t maxLength) {
  return "it is " + std::to_string(length) + " bytes long, more than the " +
         std::to_string(maxLength) + " such an image can have";
}
