// SPDX-License-Identifier: MIT
// What the fuzz targets share: the files of the build they run on (the open boot ROM, the
// demo cartridge) and the state images' checksum made right again, so that mutated
// payloads reach the sections' own checks rather than stopping at the checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/digest/crc32.h"
#include "core/machine/state_image.h"
#include "host/files/image_file.h"

namespace fuzz {

// A file of the build directory's bin/, read whole; the target cannot run without it.
inline std::vector<uint8_t> BuildFile(const std::string& name) {
  const std::string path = std::string(ZW_BIN_DIR) + "/" + name;
  const ImageData image = ReadImageFile(path, 16u << 20);
  if (!image.data) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), image.problem.c_str());
    std::abort();
  }
  return {image.data.get(), image.data.get() + image.length};
}

inline void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The image with the cartridge's digest, the payload's length and the checksum its header
// must hold; bytes that are no state header are left as they are.
inline std::vector<uint8_t> Resealed(const uint8_t* data, size_t size,
                                     const CartridgeDigest& cartridge) {
  std::vector<uint8_t> image(data, data + size);
  if (size < kStateHeaderSizeV1) return image;
  const uint32_t version = image[8] | image[9] << 8 | image[10] << 16 | uint32_t(image[11]) << 24;
  const size_t header = version == 1 ? kStateHeaderSizeV1 : kStateHeaderSize;
  if (size < header) return image;
  std::copy(cartridge.begin(), cartridge.end(), image.begin() + 28);
  Put32(&image[60], static_cast<uint32_t>(size - header));
  Crc32 crc;
  crc.Update(image.data(), 64);
  crc.Update(image.data() + 68, size - 68);
  Put32(&image[64], crc.Value());
  return image;
}

}  // namespace fuzz
