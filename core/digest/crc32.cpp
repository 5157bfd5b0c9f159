// SPDX-License-Identifier: MIT
#include "core/digest/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Braided: the data is taken as kBraids interleaved streams of 8-byte words, each with a
// CRC register of its own, so that the table lookups of the streams do not wait on one
// another; the registers are folded into one over the last block. A braid table k gives
// what byte k of a word becomes once the register has gone past that word and the other
// streams' words of the block (kBraids x 8 bytes in all), which is where the stream's next
// word meets it.
constexpr int kBraids = 6;
constexpr size_t kWord = 8;
constexpr size_t kBlock = kBraids * kWord;

using Table = std::array<uint32_t, 256>;

constexpr Table MakeByteTable() {
  Table table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
    table[byte] = crc;
  }
  return table;
}

constexpr Table kBytes = MakeByteTable();

constexpr std::array<Table, kWord> MakeBraidTables() {
  std::array<Table, kWord> tables{};
  for (size_t k = 0; k < kWord; ++k) {
    for (uint32_t byte = 0; byte < 256; ++byte) {
      uint64_t crc = static_cast<uint64_t>(byte) << (8 * k);
      for (size_t step = 0; step < kBlock; ++step) crc = (crc >> 8) ^ kBytes[crc & 0xFF];
      tables[k][byte] = static_cast<uint32_t>(crc);
    }
  }
  return tables;
}

constexpr std::array<Table, kWord> kBraidTables = MakeBraidTables();

// Little-endian, whatever the host's order (one load on a little-endian host).
uint64_t ReadWord(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof(word));
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t swapped = 0;
    for (size_t i = 0; i < kWord; ++i) swapped |= ((word >> (8 * i)) & 0xFF) << (8 * (7 - i));
    word = swapped;
  }
  return word;
}

// The register after one word (pre-XORed into it), byte by byte.
uint64_t AfterWord(uint64_t crc) {
  for (size_t i = 0; i < kWord; ++i) crc = (crc >> 8) ^ kBytes[crc & 0xFF];
  return crc;
}

uint64_t BraidStep(uint64_t word) {
  uint64_t crc = kBraidTables[0][word & 0xFF];
  for (size_t k = 1; k < kWord; ++k) crc ^= kBraidTables[k][(word >> (8 * k)) & 0xFF];
  return crc;
}

}  // namespace

void Crc32::Update(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = state;
  if (const size_t blocks = size / kBlock; blocks > 0) {
    std::array<uint64_t, kBraids> braids{crc};
    for (size_t block = 1; block < blocks; ++block, bytes += kBlock) {
      std::array<uint64_t, kBraids> words;
      for (int i = 0; i < kBraids; ++i) words[i] = braids[i] ^ ReadWord(bytes + i * kWord);
      for (int i = 0; i < kBraids; ++i) braids[i] = BraidStep(words[i]);
    }
    uint64_t folded = 0;
    for (int i = 0; i < kBraids; ++i) {
      folded = AfterWord(folded ^ braids[i] ^ ReadWord(bytes + i * kWord));
    }
    bytes += kBlock;
    size -= blocks * kBlock;
    crc = static_cast<uint32_t>(folded);
  }
  for (; size > 0; ++bytes, --size) crc = (crc >> 8) ^ kBytes[(crc ^ *bytes) & 0xFF];
  state = crc;
}

uint32_t Crc32Of(const void* data, size_t size) {
  Crc32 crc;
  crc.Update(data, size);
  return crc.Value();
}
