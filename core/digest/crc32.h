// SPDX-License-Identifier: MIT
// CRC-32 as zlib, PNG and Ethernet compute it: reflected, polynomial 0xEDB88320, starting
// from and finishing with all ones. Save states carry one over their header and payload.
#pragma once

#include <cstddef>
#include <cstdint>

class Crc32 {
 public:
  void Update(const void* data, size_t size);
  // The CRC of everything given so far; more may follow.
  uint32_t Value() const { return ~state; }

 private:
  uint32_t state = 0xFFFFFFFF;
};

uint32_t Crc32Of(const void* data, size_t size);
