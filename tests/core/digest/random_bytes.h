// SPDX-License-Identifier: MIT
// Reproducible pseudo-random buffers for comparing the digests with the reference libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
  return bytes;
}

// Sizes around the block boundaries and beyond a few megabytes, odd ones included.
inline constexpr size_t kLargeSizes[] = {4096, 65536 + 13, (1u << 20) - 1, (3u << 20) + 57};
