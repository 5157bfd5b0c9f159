// SPDX-License-Identifier: MIT
// SHA-256: the published known answers, OpenSSL's digest of every short length and of large
// buffers, and incremental updates that must not depend on where the input is split.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/digest/sha256.h"
#include "tests/core/digest/random_bytes.h"

namespace {

std::string OpenSslHex(const uint8_t* data, size_t size) {
  Sha256Digest digest{};
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr), 1);
  EXPECT_EQ(length, digest.size());
  return HexOf(digest);
}

std::string HexOfBytes(const std::vector<uint8_t>& bytes) {
  return HexOf(Sha256Of(bytes.data(), bytes.size()));
}

// FIPS 180-2, appendix B, and the two-block message of the NIST examples.
TEST(Sha256, KnownAnswers) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
       "lmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20) + " (" + std::to_string(c.message.size()) + " bytes)");
    EXPECT_EQ(HexOf(Sha256Of(c.message.data(), c.message.size())), c.digest);
    // Once more in pieces of 1000 bytes (the million a's), each past a block.
    Sha256 hasher;
    for (size_t at = 0; at < c.message.size(); at += 1000) {
      hasher.Update(c.message.data() + at, std::min<size_t>(1000, c.message.size() - at));
    }
    EXPECT_EQ(HexOf(hasher.Finish()), c.digest);
  }
}

TEST(Sha256, MatchesOpenSslForEveryShortLengthAndLargeBuffers) {
  const std::vector<uint8_t> bytes = RandomBytes(300, 1);
  for (size_t size = 0; size <= bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + size);
    EXPECT_EQ(HexOfBytes(prefix), OpenSslHex(prefix.data(), prefix.size()));
  }
  for (const size_t size : kLargeSizes) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> large = RandomBytes(size, static_cast<uint32_t>(size));
    EXPECT_EQ(HexOfBytes(large), OpenSslHex(large.data(), large.size()));
  }
}

TEST(Sha256, AnUpdateSplitAnywhereGivesTheOneShotDigest) {
  const std::vector<uint8_t> message = RandomBytes(200, 2);
  const Sha256Digest whole = Sha256Of(message.data(), message.size());
  Sha256 hasher;
  for (size_t first = 0; first <= message.size(); ++first) {
    for (const size_t second : {first, (first + message.size()) / 2}) {
      SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
      hasher.Update(message.data(), first);
      hasher.Update(message.data() + first, second - first);
      hasher.Update(message.data() + second, message.size() - second);
      // Finish starts the hasher over, so the next round reuses it.
      EXPECT_EQ(hasher.Finish(), whole);
    }
  }
  for (const uint8_t byte : message) hasher.Update(&byte, 1);
  EXPECT_EQ(hasher.Finish(), whole);
}

TEST(Sha256, HexIsLowerCaseTwoDigitsAByte) {
  Sha256Digest digest{};
  digest[0] = 0x0A;
  digest[1] = 0xF0;
  digest[31] = 0xFF;
  EXPECT_EQ(HexOf(digest), "0af0" + std::string(58, '0') + "ff");
}

}  // namespace
