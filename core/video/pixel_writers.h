// SPDX-License-Identifier: MIT
// How a colour index becomes host pixel bytes at each depth: the one thing in which the
// renderers of a family differ. A writer is built once per frame; it resolves the 16
// colours (with colour 0 standing for the backdrop) up front, so the pixel loops only
// look up and store.
//
// Pixels go out eight at a time, selected between two colours by a pattern byte through a
// table of lane masks: background XOR ((foreground XOR background) AND mask), which the
// compiler turns into a few vector operations with no per-pixel branch. At 16 and 32 bits
// a lane is a pixel; at 8 bits the eight pixels are one 64-bit word, at 24 bits three,
// and colours are kept as such words of repeated pixels.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/video/video_processor.h"

namespace video_detail {

static_assert(std::endian::native == std::endian::little,
              "pixels are assembled in little-endian order");

// Entry b, lane i: all ones when bit 7 - i of b is set (column i of the pattern byte).
template <class Lane>
struct LaneMasks {
  constexpr LaneMasks() {
    for (int b = 0; b < 256; ++b) {
      for (int i = 0; i < 8; ++i) {
        lanes[b][i] = (b & (0x80 >> i)) ? static_cast<Lane>(~Lane{0}) : Lane{0};
      }
    }
  }
  std::array<std::array<Lane, 8>, 256> lanes{};
};
template <class Lane>
inline constexpr LaneMasks<Lane> kLaneMasks{};

// Eight 3-byte pixels as three words.
using Words24 = std::array<uint64_t, 3>;

// Eight copies of `pixel` where `bits` (bit 7 first) is set, 0 elsewhere.
constexpr Words24 Spread24(uint8_t bits, uint32_t pixel) {
  Words24 words{};
  for (int i = 0; i < 8; ++i) {
    if (!(bits & (0x80 >> i))) continue;
    for (int k = 0; k < 3; ++k) {
      const int at = 3 * i + k;
      words[at / 8] |= uint64_t{(pixel >> (8 * k)) & 0xFF} << (8 * (at % 8));
    }
  }
  return words;
}

struct WordMasks24 {
  constexpr WordMasks24() {
    for (int b = 0; b < 256; ++b) lanes[b] = Spread24(static_cast<uint8_t>(b), 0xFFFFFF);
  }
  std::array<Words24, 256> lanes{};
};
inline constexpr WordMasks24 kWordMasks24{};

// The chip colour that index stands for, with colour 0 taken as the backdrop (a backdrop
// of 0 converts as the table's entry 0, black), in the chip's own colours.
inline uint32_t ResolvedRgb(const VideoProcessor& video, int index) {
  return video.GetPalette()[index == 0 ? video.GetBackdropColor() : index];
}

// Shifts beyond the pixel width cannot come from a real format; masking them keeps a bad
// layout from shifting out of range.
inline uint32_t Place(uint32_t channel, uint8_t shift) {
  return channel << (shift & 31);
}

// A writer whose pixels are whole lanes of type Lane.
template <class Lane>
struct LaneWriter {
  using Pixel = Lane;
  static constexpr int kBytes = sizeof(Lane);
  // Two colours ready for selection: pixel = bg XOR (diff AND mask). At 8 bits a whole
  // row of eight pixels is one 64-bit word, so the pair holds the colours repeated.
  static constexpr bool kWordRows = kBytes == 1;
  using PairValue = std::conditional_t<kWordRows, uint64_t, Lane>;
  struct Pair {
    PairValue bg, diff;
  };

  Pixel Colour(int index) const { return palette[index]; }
  Pair MakePair(int fg, int bg) const {
    const Lane diff = static_cast<Lane>(palette[fg] ^ palette[bg]);
    if constexpr (kWordRows) {
      return {palette[bg] * 0x0101010101010101u, diff * 0x0101010101010101u};
    } else {
      return {palette[bg], diff};
    }
  }

  // The `count` leftmost bits of `bits`, bit 7 first, in the pair's two colours.
  template <int count>
  static void PutPair(uint8_t* at, uint8_t bits, const Pair& pair) {
    const auto& mask = kLaneMasks<Lane>.lanes[bits];
    if constexpr (kWordRows) {
      uint64_t m;
      std::memcpy(&m, mask.data(), 8);
      const uint64_t row = pair.bg ^ (pair.diff & m);
      std::memcpy(at, &row, count);
    } else {
      Lane out[8];
      for (int i = 0; i < 8; ++i) out[i] = static_cast<Lane>(pair.bg ^ (pair.diff & mask[i]));
      Store<count>(at, out);
    }
  }
  static void PutEight(uint8_t* at, Pixel pixel) {
    Lane out[8];
    for (int i = 0; i < 8; ++i) out[i] = pixel;
    Store<8>(at, out);
  }
  // `pixel` where `bits` is set; the other pixels keep their bytes.
  static void PutSetBits(uint8_t* at, uint8_t bits, Pixel pixel) {
    const auto& mask = kLaneMasks<Lane>.lanes[bits];
    Lane out[8];
    std::memcpy(out, at, sizeof out);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<Lane>((out[i] & ~mask[i]) | (pixel & mask[i]));
    Store<8>(at, out);
  }
  // In pieces of at most 8 bytes, which the compiler merges into vector stores without a
  // trip through the stack.
  template <int count>
  static void Store(uint8_t* at, const Lane* pixels) {
    constexpr int kTotal = count * kBytes;
    for (int k = 0; k * 8 < kTotal; ++k) {
      uint64_t word;
      std::memcpy(&word, reinterpret_cast<const uint8_t*>(pixels) + 8 * k, 8);
      std::memcpy(at + 8 * k, &word, kTotal - 8 * k < 8 ? kTotal - 8 * k : 8);
    }
  }

  std::array<Pixel, 16> palette{};
};

// 8 bits per pixel: the colour map's host values. Colour 0 takes the backdrop's entry
// (entry 16 on a backdrop of 0), resolved here as the other depths resolve it rather than
// read from entry 0: that entry follows the backdrop only from the last R7 write or mode
// change, a host that sets the whole map overwrites it, and a reset leaves it behind.
struct Writer8 : LaneWriter<uint8_t> {
  explicit Writer8(const VideoProcessor& video) {
    const auto& map = video.GetColorMap();
    for (int i = 1; i < 16; ++i) palette[i] = map[i];
    const uint8_t backdrop = video.GetBackdropColor();
    palette[0] = map[backdrop != 0 ? backdrop : VideoProcessor::kBackdropZeroEntry];
  }
};

struct Writer16 : LaneWriter<uint16_t> {
  explicit Writer16(const VideoProcessor& video) {
    const PixelLayout& l = video.GetPixelLayout();
    for (int i = 0; i < 16; ++i) {
      const uint32_t rgb = ResolvedRgb(video, i);
      const uint32_t r = ((rgb >> 16) & 0xFF) >> (l.redLoss & 7);
      const uint32_t g = ((rgb >> 8) & 0xFF) >> (l.greenLoss & 7);
      const uint32_t b = (rgb & 0xFF) >> (l.blueLoss & 7);
      palette[i] =
          static_cast<Pixel>(Place(r, l.redShift) | Place(g, l.greenShift) | Place(b, l.blueShift));
    }
  }
};

struct Writer32 : LaneWriter<uint32_t> {
  explicit Writer32(const VideoProcessor& video) {
    const PixelLayout& l = video.GetPixelLayout();
    for (int i = 0; i < 16; ++i) {
      const uint32_t rgb = ResolvedRgb(video, i);
      palette[i] = Place((rgb >> 16) & 0xFF, l.redShift) | Place((rgb >> 8) & 0xFF, l.greenShift) |
                   Place(rgb & 0xFF, l.blueShift);
    }
  }
};

// 24 bits per pixel: always the bytes blue, green, red, whatever the layout says.
struct Writer24 {
  using Pixel = Words24;  // a colour as eight pixels
  static constexpr int kBytes = 3;

  explicit Writer24(const VideoProcessor& video) {
    for (int i = 0; i < 16; ++i) palette[i] = Spread24(0xFF, ResolvedRgb(video, i));
  }
  struct Pair {
    Words24 bg, diff;
  };
  const Pixel& Colour(int index) const { return palette[index]; }
  Pair MakePair(int fg, int bg) const {
    Pair pair{palette[bg], {}};
    for (int k = 0; k < 3; ++k) pair.diff[k] = palette[fg][k] ^ palette[bg][k];
    return pair;
  }

  template <int count>
  static void PutPair(uint8_t* at, uint8_t bits, const Pair& pair) {
    const Words24& mask = kWordMasks24.lanes[bits];
    Words24 out;
    for (int k = 0; k < 3; ++k) out[k] = pair.bg[k] ^ (pair.diff[k] & mask[k]);
    Store<count>(at, out);
  }
  static void PutEight(uint8_t* at, const Pixel& pixel) { Store<8>(at, pixel); }
  static void PutSetBits(uint8_t* at, uint8_t bits, const Pixel& pixel) {
    const Words24& mask = kWordMasks24.lanes[bits];
    Words24 out;
    std::memcpy(out.data(), at, 24);
    for (int k = 0; k < 3; ++k) out[k] = (out[k] & ~mask[k]) | (pixel[k] & mask[k]);
    std::memcpy(at, out.data(), 24);
  }

  template <int count>
  static void Store(uint8_t* at, const Words24& words) {
    constexpr int kTotal = 3 * count;
    for (int k = 0; k * 8 < kTotal; ++k) {
      std::memcpy(at + 8 * k, &words[k], kTotal - 8 * k < 8 ? kTotal - 8 * k : 8);
    }
  }

  std::array<Pixel, 16> palette{};
};

// The pair of every colour byte (high nibble foreground, low nibble background), for the
// modes whose colours change inside a row.
template <class W>
struct ColourPairs {
  explicit ColourPairs(const W& writer) {
    // Nested, not one loop over c: GCC 12 vectorises that one badly.
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) pairs[16 * fg + bg] = writer.MakePair(fg, bg);
    }
  }
  const typename W::Pair& operator[](uint8_t colour) const { return pairs[colour]; }
  std::array<typename W::Pair, 256> pairs;
};

inline uint8_t* RowAt(uint8_t* frame, int32_t pitch, int row) {
  return frame + static_cast<std::ptrdiff_t>(row) * pitch;
}

}  // namespace video_detail
