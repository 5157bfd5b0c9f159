// SPDX-License-Identifier: MIT
// Small cartridge images for the board tests.
#pragma once

#include <cstdint>
#include <vector>

namespace cartridge_images {

// `size` bytes of `fill` starting with b0, b1.
inline std::vector<uint8_t> Standard(size_t size, uint8_t b0 = 0x55, uint8_t b1 = 0xAA,
                                     uint8_t fill = 0x11) {
  std::vector<uint8_t> bytes(size, fill);
  if (size > 0) bytes[0] = b0;
  if (size > 1) bytes[1] = b1;
  return bytes;
}

// A MegaCart of `banks` 16 KB banks: bank k holds 0x10 + k everywhere but where the last
// bank starts, which holds the cartridge header.
inline std::vector<uint8_t> MegaCart(uint32_t banks) {
  std::vector<uint8_t> image(banks * 0x4000);
  for (uint32_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0x10 + i / 0x4000);
  image[image.size() - 0x4000] = 0x55;
  image[image.size() - 0x4000 + 1] = 0xAA;
  return image;
}

}  // namespace cartridge_images
