// SPDX-License-Identifier: MIT
// CRC-32: the check value of the CRC catalogue, zlib's CRC of every short length and of large
// buffers, and incremental updates that must not depend on where the input is split (the
// eight-byte steps start at any alignment).
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/digest/crc32.h"
#include "tests/core/digest/random_bytes.h"

namespace {

uint32_t ZlibCrc(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

TEST(Crc32, CheckValues) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32Of(check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(Crc32Of(nullptr, 0), 0u);
  const std::vector<uint8_t> zeros(32, 0x00);
  const std::vector<uint8_t> ones(32, 0xFF);
  EXPECT_EQ(Crc32Of(zeros.data(), zeros.size()), 0x190A55ADu);
  EXPECT_EQ(Crc32Of(ones.data(), ones.size()), 0xFF6CAB0Bu);
}

TEST(Crc32, MatchesZlibForEveryShortLengthAndLargeBuffers) {
  const std::vector<uint8_t> bytes = RandomBytes(300 + 7, 3);
  for (size_t size = 0; size <= 300; ++size) {
    // From an odd address too, so the eight-byte steps meet every alignment.
    for (const size_t start : {size_t{0}, size % 8}) {
      SCOPED_TRACE(std::to_string(size) + " bytes at " + std::to_string(start));
      EXPECT_EQ(Crc32Of(bytes.data() + start, size), ZlibCrc(bytes.data() + start, size));
    }
  }
  for (const size_t size : kLargeSizes) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> large = RandomBytes(size, static_cast<uint32_t>(size));
    EXPECT_EQ(Crc32Of(large.data(), large.size()), ZlibCrc(large.data(), large.size()));
  }
}

TEST(Crc32, AnUpdateSplitAnywhereGivesTheOneShotValue) {
  const std::vector<uint8_t> message = RandomBytes(200, 4);
  const uint32_t whole = Crc32Of(message.data(), message.size());
  for (size_t first = 0; first <= message.size(); ++first) {
    SCOPED_TRACE(first);
    Crc32 crc;
    crc.Update(message.data(), first);
    // The value so far is the prefix's own, and asking for it changes nothing.
    EXPECT_EQ(crc.Value(), ZlibCrc(message.data(), first));
    crc.Update(message.data() + first, message.size() - first);
    EXPECT_EQ(crc.Value(), whole);
  }
  Crc32 bytewise;
  for (const uint8_t byte : message) bytewise.Update(&byte, 1);
  EXPECT_EQ(bytewise.Value(), whole);
}

}  // namespace
