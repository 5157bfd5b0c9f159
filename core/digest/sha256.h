// SPDX-License-Identifier: MIT
// SHA-256 (FIPS 180-4): an incremental hasher and a one-call helper. Save states name the
// cartridge they were taken with by its digest, and the runner's report hashes its frames,
// VRAM and sound with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256() { Reset(); }

  void Update(const void* data, size_t size);
  // The digest of everything given so far; the hasher starts over after it.
  Sha256Digest Finish();

 private:
  void Reset();
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> hash{};
  std::array<uint8_t, 64> pending{};
  size_t pendingSize = 0;
  uint64_t totalSize = 0;
};

Sha256Digest Sha256Of(const void* data, size_t size);
// Lower-case hex, 64 characters.
std::string HexOf(const Sha256Digest& digest);
