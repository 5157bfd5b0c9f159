// SPDX-License-Identifier: MIT
#include "core/digest/sha256.h"

#include <algorithm>
#include <bit>

namespace {

// Computes SHA-256 over data that arrives in pieces of any size. Update feeds whole 64-byte blocks
// to Compress, which folds each into the eight-word hash, and keeps the remainder in pending for
// the next call. Finish pads that remainder, compresses it, writes the hash out as bytes and
// resets the hasher for another message. Between calls pendingSize stays below 64, which both
// Update and Finish rely on.
constexpr std::array<uint32_t, 8> kInitialHash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Big-endian by bytes, so that the result does not depend on the host's byte order.
uint32_t ReadBig32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

void Sha256::Reset() {
  hash = kInitialHash;
  // The old bytes in pending can stay: only those below pendingSize are read, and Finish
  // overwrites the rest.
  pendingSize = 0;
  totalSize = 0;
}

void Sha256::Compress(const uint8_t* block) {
  std::array<uint32_t, 64> w;
  for (int i = 0; i < 16; ++i) w[i] = ReadBig32(block + 4 * i);
  // Each further word mixes four earlier ones, so the order matters: w[16] comes from w[0], w[1],
  // w[9] and w[14]. Sums wrap at 32 bits, as the algorithm requires.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
  uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    const uint32_t choice = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
    const uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the previous hash, not replacing it, chains this block to all those before it.
  hash[0] += a;
  hash[1] += b;
  hash[2] += c;
  hash[3] += d;
  hash[4] += e;
  hash[5] += f;
  hash[6] += g;
  hash[7] += h;
}

void Sha256::Update(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  totalSize += size;
  // Top up a partial block first: with 60 bytes pending and 10 given, 4 complete the block and 6
  // are left for below.
  if (pendingSize > 0) {
    const size_t taken = std::min(size, pending.size() - pendingSize);
    std::copy_n(bytes, taken, pending.begin() + pendingSize);
    pendingSize += taken;
    bytes += taken;
    size -= taken;
    // Still short of a block; going on would reset pendingSize and lose the bytes held.
    if (pendingSize < pending.size()) return;
    Compress(pending.data());
    pendingSize = 0;
  }
  // Whole blocks straight from the caller's buffer.
  for (; size >= pending.size(); bytes += pending.size(), size -= pending.size()) {
    Compress(bytes);
  }
  std::copy_n(bytes, size, pending.begin());
  pendingSize = size;
}

Sha256Digest Sha256::Finish() {
  // The padding: a one bit, zeros up to 56 bytes into a block, the length in bits.
  const uint64_t bits = totalSize * 8;
  // There is room for this byte, as at most 63 are pending.
  pending[pendingSize++] = 0x80;
  // With 55 bytes pending the marker makes 56 and the length still fits; with 56 it makes 57, so
  // the length needs a second block.
  if (pendingSize > 56) {
    std::fill(pending.begin() + pendingSize, pending.end(), 0);
    Compress(pending.data());
    pendingSize = 0;
  }
  std::fill(pending.begin() + pendingSize, pending.begin() + 56, 0);
  // Most significant byte first: a 3-byte message puts 24 in pending[63] and zeros before it.
  for (int i = 0; i < 8; ++i) pending[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Compress(pending.data());

  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(hash[i] >> (24 - 8 * j));
  }
  Reset();
  return digest;
}

Sha256Digest Sha256Of(const void* data, size_t size) {
  Sha256 hasher;
  hasher.Update(data, size);
  return hasher.Finish();
}

std::string HexOf(const Sha256Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (const uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}
