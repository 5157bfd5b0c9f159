// SPDX-License-Identifier: MIT
#include "core/video/mode_renderers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/video/pixel_writers.h"
#include "core/video/sprite_renderer.h"

namespace video_detail {
namespace {

constexpr int kBorder = static_cast<int>(kFrameBorder);
constexpr int kPictureTop = kBorder;  // frame row of picture line 0
constexpr int kPictureEnd = kBorder + kPictureHeight;

// Rows [first, end) of the frame in the backdrop colour, borders included.
template <class W>
void FillRows(const VideoProcessor& video, const W& writer, uint8_t* frame, int32_t pitch,
              int first, int end) {
  const auto& pixel = writer.Colour(video.GetBackdropColor());
  for (int r = first; r < end; ++r) {
    uint8_t* row = RowAt(frame, pitch, r);
    for (int x = 0; x < static_cast<int>(kFrameWidth); x += 8)
      W::PutEight(row + x * W::kBytes, pixel);
  }
}

// The border beside picture lines [first, end): `side` columns left and right.
template <class W>
void FillSides(const VideoProcessor& video, const W& writer, uint8_t* frame, int32_t pitch,
               int first, int end, int side) {
  const auto& pixel = writer.Colour(video.GetBackdropColor());
  const int width = static_cast<int>(kFrameWidth);
  for (int y = first; y < end; ++y) {
    uint8_t* row = RowAt(frame, pitch, kPictureTop + y);
    for (int x = 0; x < side; x += 8) {
      W::PutEight(row + x * W::kBytes, pixel);
      W::PutEight(row + (width - side + x) * W::kBytes, pixel);
    }
  }
}

// The eight VRAM bytes from `address`, a multiple of 8 (so they never cross the wrap).
inline const uint8_t* Vram8(const VideoProcessor& video, uint32_t address) {
  return video.GetVram().data() + (address & VideoProcessor::kAddressMask);
}

// A cell's eight bytes of one table. At 16 and 32 bits they are read as one word: the
// loads of a cell's rows bind those depths, and this halves them; at 8 and 24 bits the
// shifts that take the word apart cost more than they save.
template <class W>
struct CellBytes {
  static constexpr bool kAsWord = W::kBytes == 2 || W::kBytes == 4;
  explicit CellBytes(const uint8_t* first) : bytes(first) {
    if constexpr (kAsWord) std::memcpy(&word, first, sizeof word);
  }
  uint8_t operator[](int l) const {
    if constexpr (kAsWord) {
      // Byte l of memory is the word's low byte l on a little-endian host.
      const int shift = std::endian::native == std::endian::little ? 8 * l : 8 * (7 - l);
      return static_cast<uint8_t>(word >> shift);
    }
    return bytes[l];
  }
  const uint8_t* bytes;
  uint64_t word = 0;
};

// The character rows that picture lines [first, end) touch, each with its lines l0-l1 of
// the cell: `draw(row, l0, l1)`. A whole cell goes to `draw` with the constant bounds 0 and
// 8, so that the common case (a frame drawn in one piece) keeps its unrolled loops.
template <class Draw>
[[gnu::always_inline]] inline void ForCellRows(int first, int end, Draw&& draw) {
  for (int row = first / 8; row * 8 < end; ++row) {
    const int l0 = first > row * 8 ? first - row * 8 : 0;
    const int l1 = end < row * 8 + 8 ? end - row * 8 : 8;
    if (l0 == 0 && l1 == 8) {
      draw(row, std::integral_constant<int, 0>{}, std::integral_constant<int, 8>{});
    } else {
      draw(row, l0, l1);
    }
  }
}

// Lines [l0, l1) of a cell: `body(l)` for each, the loop unrolled for a whole cell.
template <class L0, class L1, class Body>
[[gnu::always_inline]] inline void ForLines(L0 l0, L1 l1, Body&& body) {
  if constexpr (std::is_same_v<L0, std::integral_constant<int, 0>>) {
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) body(l);
  } else {
    for (int l = l0; l < l1; ++l) body(l);
  }
}

// Start of the 8 x 8 cell at character row y, column x of the graphics picture.
template <class W>
uint8_t* CellAt(uint8_t* frame, int32_t pitch, int y, int x) {
  return RowAt(frame, pitch, kPictureTop + 8 * y) + (kBorder + 8 * x) * W::kBytes;
}

// 40 x 24 cells of 6 x 8 pixels from column 16; the two low pattern bits never show. With
// `banded` (M1 with M3), the names of each third of the picture pick from their own 256
// patterns, masked as Graphics 2 masks them.
template <class W, bool kBanded>
void TextLines(const VideoProcessor& video, uint8_t* frame, int32_t pitch, int first, int end) {
  const W writer(video);
  const uint32_t names = video.GetNameTable();
  const uint32_t patterns = video.GetPatternTable();
  const uint32_t patternMask =
      (static_cast<uint32_t>(video.GetRegisters()[4] & 0x03) << 11) | 0x7FF;
  const auto colours = writer.MakePair(video.GetTextColor(), video.GetBackdropColor());
  FillSides(video, writer, frame, pitch, first, end, 2 * kBorder);
  ForCellRows(first, end, [&](int y, auto l0, auto l1) {
    uint8_t* row = RowAt(frame, pitch, kPictureTop + 8 * y) + 16 * W::kBytes;
    const uint32_t band = kBanded ? 0x800u * static_cast<uint32_t>(y / 8) : 0;
    for (int x = 0; x < 40; ++x) {
      uint32_t cell = 8 * video.PeekVram(names + 40u * y + x);
      if constexpr (kBanded) cell = (band + cell) & patternMask;
      const uint8_t* pattern = Vram8(video, patterns + cell);
      uint8_t* out = row + 6 * x * W::kBytes;
      ForLines(l0, l1, [&](int l) {
        W::template PutPair<6>(out + static_cast<std::ptrdiff_t>(l) * pitch, pattern[l], colours);
      });
    }
  });
}

// M1 with M2: 40 columns of four pixels of the text colour and two of the backdrop, the
// same on every line; no table is read.
template <class W>
void StripeLines(const VideoProcessor& video, uint8_t* frame, int32_t pitch, int first, int end) {
  const W writer(video);
  const auto colours = writer.MakePair(video.GetTextColor(), video.GetBackdropColor());
  FillSides(video, writer, frame, pitch, first, end, 2 * kBorder);
  for (int y = first; y < end; ++y) {
    uint8_t* row = RowAt(frame, pitch, kPictureTop + y) + 16 * W::kBytes;
    for (int x = 0; x < 40; ++x) W::template PutPair<6>(row + 6 * x * W::kBytes, 0xF0, colours);
  }
}

template <class W>
void Graphics1Lines(const VideoProcessor& video, uint8_t* frame, int32_t pitch, int first,
                    int end) {
  const W writer(video);
  const uint32_t names = video.GetNameTable();
  const uint32_t colors = video.GetColorTable();
  const uint32_t patterns = video.GetPatternTable();
  FillSides(video, writer, frame, pitch, first, end, kBorder);
  ForCellRows(first, end, [&](int y, auto l0, auto l1) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t name = video.PeekVram(names + 32u * y + x);
      const uint8_t colour = video.PeekVram(colors + (name >> 3));
      const auto pair = writer.MakePair(colour >> 4, colour & 0x0F);
      const uint8_t* pattern = Vram8(video, patterns + 8 * name);
      uint8_t* cell = CellAt<W>(frame, pitch, y, x);
      ForLines(l0, l1, [&](int l) {
        W::template PutPair<8>(cell + static_cast<std::ptrdiff_t>(l) * pitch, pattern[l], pair);
      });
    }
  });
  DrawSprites(video, writer, frame, pitch, first, end);
}

template <class W>
void Graphics2Lines(const VideoProcessor& video, uint8_t* frame, int32_t pitch, int first,
                    int end) {
  const W writer(video);
  const ColourPairs<W> colours(writer);
  const uint32_t names = video.GetNameTable();
  const uint32_t colors = video.GetColorTable();
  const uint32_t patterns = video.GetPatternTable();
  // The low bits of R3 and R4 mask the cell's offset in the tables: with bits cleared,
  // bands (or groups of names) share the same patterns or colours.
  const std::array<uint8_t, 8>& r = video.GetRegisters();
  const uint32_t colorMask = (static_cast<uint32_t>(r[3] & 0x7F) << 6) | 0x3F;
  const uint32_t patternMask = (static_cast<uint32_t>(r[4] & 0x03) << 11) | 0x7FF;
  FillSides(video, writer, frame, pitch, first, end, kBorder);
  ForCellRows(first, end, [&](int y, auto l0, auto l1) {
    // Each band of eight character rows has its own 2 KB of patterns and colours.
    const uint32_t band = 0x800u * static_cast<uint32_t>(y / 8);
    for (int x = 0; x < 32; ++x) {
      const uint32_t cell = band + 8 * video.PeekVram(names + 32u * y + x);
      // The bases are multiples of 8, so a cell's eight bytes never straddle the wrap.
      const uint8_t* colour = Vram8(video, colors + (cell & colorMask));
      const uint8_t* pattern = Vram8(video, patterns + (cell & patternMask));
      const CellBytes<W> colourRows(colour);
      const CellBytes<W> patternRows(pattern);
      uint8_t* out = CellAt<W>(frame, pitch, y, x);
      ForLines(l0, l1, [&](int l) {
        W::template PutPair<8>(out + static_cast<std::ptrdiff_t>(l) * pitch, patternRows[l],
                               colours[colourRows[l]]);
      });
    }
  });
  DrawSprites(video, writer, frame, pitch, first, end);
}

// Two block bytes a cell: the first for cell lines 0-3, the second for 4-7; the high
// nibble colours the left four pixels. The cell's bytes are those of its character row
// modulo 4 in the name's eight; with `banded` (M2 with M3) the name picks among the
// 256 of its third of the picture, masked as Graphics 2 masks its patterns.
template <class W, bool kBanded>
void MulticolorLines(const VideoProcessor& video, uint8_t* frame, int32_t pitch, int first,
                     int end) {
  const W writer(video);
  const ColourPairs<W> colours(writer);
  const uint32_t names = video.GetNameTable();
  const uint32_t patterns = video.GetPatternTable();
  const uint32_t patternMask =
      (static_cast<uint32_t>(video.GetRegisters()[4] & 0x03) << 11) | 0x7FF;
  FillSides(video, writer, frame, pitch, first, end, kBorder);
  ForCellRows(first, end, [&](int y, auto l0, auto l1) {
    const uint32_t band = kBanded ? 0x800u * static_cast<uint32_t>(y / 8) : 0;
    for (int x = 0; x < 32; ++x) {
      uint32_t cell = 8 * video.PeekVram(names + 32u * y + x);
      if constexpr (kBanded) cell = (band + cell) & patternMask;
      const uint8_t* blocks = Vram8(video, patterns + cell) + 2 * (y & 3);
      uint8_t* out = CellAt<W>(frame, pitch, y, x);
      ForLines(l0, l1, [&](int l) {
        W::template PutPair<8>(out + static_cast<std::ptrdiff_t>(l) * pitch, 0xF0,
                               colours[blocks[l >> 2]]);
      });
    }
  });
  DrawSprites(video, writer, frame, pitch, first, end);
}

// Rows [firstRow, endRow) of the frame in one mode: the rows above and below the picture
// and a blanked display in the backdrop colour, picture lines through `lines`.
template <class W, void (*lines)(const VideoProcessor&, uint8_t*, int32_t, int, int)>
void RenderRows(const VideoProcessor& video, uint8_t* frame, int32_t pitch, int firstRow,
                int endRow) {
  if (!video.IsDisplayEnabled()) {
    return FillRows(video, W(video), frame, pitch, firstRow, endRow);
  }
  if (firstRow < kPictureTop) {
    FillRows(video, W(video), frame, pitch, firstRow, std::min(endRow, kPictureTop));
  }
  const int first = std::max(firstRow, kPictureTop);
  const int end = std::min(endRow, kPictureEnd);
  if (first < end) lines(video, frame, pitch, first - kPictureTop, end - kPictureTop);
  if (endRow > kPictureEnd) {
    FillRows(video, W(video), frame, pitch, std::max(firstRow, kPictureEnd), endRow);
  }
}

template <class W>
constexpr RendererSet MakeSet() {
  return {{RenderRows<W, TextLines<W, false>>, RenderRows<W, Graphics1Lines<W>>,
           RenderRows<W, Graphics2Lines<W>>, RenderRows<W, MulticolorLines<W, false>>,
           RenderRows<W, TextLines<W, true>>, RenderRows<W, StripeLines<W>>,
           RenderRows<W, MulticolorLines<W, true>>}};
}

constexpr RendererSet kPortableSets[4] = {MakeSet<Writer8>(), MakeSet<Writer16>(),
                                          MakeSet<Writer24>(), MakeSet<Writer32>()};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZW_RENDER_AVX2 1
// The same renderers with everything inlined and compiled for AVX2. A frame is bound by
// its stores, and AVX2 halves their number.
template <ModeRenderer render>
__attribute__((target("avx2"), flatten)) void Avx2(const VideoProcessor& video, uint8_t* frame,
                                                   int32_t pitch, int firstRow, int endRow) {
  render(video, frame, pitch, firstRow, endRow);
}

template <class W>
constexpr RendererSet MakeAvx2Set() {
  return {{Avx2<RenderRows<W, TextLines<W, false>>>, Avx2<RenderRows<W, Graphics1Lines<W>>>,
           Avx2<RenderRows<W, Graphics2Lines<W>>>, Avx2<RenderRows<W, MulticolorLines<W, false>>>,
           Avx2<RenderRows<W, TextLines<W, true>>>, Avx2<RenderRows<W, StripeLines<W>>>,
           Avx2<RenderRows<W, MulticolorLines<W, true>>>}};
}

constexpr RendererSet kAvx2Sets[4] = {MakeAvx2Set<Writer8>(), MakeAvx2Set<Writer16>(),
                                      MakeAvx2Set<Writer24>(), MakeAvx2Set<Writer32>()};
#endif

}  // namespace
}  // namespace video_detail

bool HasRendererFlavour(RendererFlavour flavour) {
  if (flavour == RendererFlavour::Portable) return true;
#ifdef ZW_RENDER_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

const RendererSet* FindRendererSet(uint8_t depth, RendererFlavour flavour) {
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
  if (!HasRendererFlavour(flavour)) return nullptr;
  const int index = depth / 8 - 1;
#ifdef ZW_RENDER_AVX2
  if (flavour == RendererFlavour::Avx2) return &video_detail::kAvx2Sets[index];
#endif
  return &video_detail::kPortableSets[index];
}

const RendererSet* FindRendererSet(uint8_t depth) {
  const RendererFlavour best =
      HasRendererFlavour(RendererFlavour::Avx2) ? RendererFlavour::Avx2 : RendererFlavour::Portable;
  return FindRendererSet(depth, best);
}
