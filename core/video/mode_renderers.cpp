#include "core/video/mode_renderers.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/video/pixel_writers.h"
#include "core/video/sprite_renderer.h"

namespace video_detail {
namespace {

constexpr int kBorder = static_cast<int>(kFrameBorder);

// Blanked display: the whole frame, border included, in the backdrop colour.
template <class W>
void FillBackdrop(const VideoProcessor& video, const W& writer, uint8_t* frame, int32_t pitch) {
  const auto& pixel = writer.Colour(video.GetBackdropColor());
  for (int r = 0; r < static_cast<int>(kFrameHeight); ++r) {
    uint8_t* row = RowAt(frame, pitch, r);
    for (int x = 0; x < static_cast<int>(kFrameWidth); x += 8)
      W::PutEight(row + x * W::kBytes, pixel);
  }
}

// The border of an enabled display, in the backdrop colour: the rows above and below the
// picture, and `side` columns left and right of it.
template <class W>
void FillBorder(const VideoProcessor& video, const W& writer, uint8_t* frame, int32_t pitch,
                int side) {
  const auto& pixel = writer.Colour(video.GetBackdropColor());
  const int width = static_cast<int>(kFrameWidth);
  const int height = static_cast<int>(kFrameHeight);
  for (int r = 0; r < height; ++r) {
    uint8_t* row = RowAt(frame, pitch, r);
    if (r < kBorder || r >= height - kBorder) {
      for (int x = 0; x < width; x += 8) W::PutEight(row + x * W::kBytes, pixel);
      continue;
    }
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

// Start of the 8 x 8 cell at character row y, column x of the graphics picture.
template <class W>
uint8_t* CellAt(uint8_t* frame, int32_t pitch, int y, int x) {
  return RowAt(frame, pitch, kBorder + 8 * y) + (kBorder + 8 * x) * W::kBytes;
}

template <class W>
void RenderText(const VideoProcessor& video, uint8_t* frame, int32_t pitch) {
  const W writer(video);
  if (!video.IsDisplayEnabled()) return FillBackdrop(video, writer, frame, pitch);
  const uint32_t names = video.GetNameTable();
  const uint32_t patterns = video.GetPatternTable();
  const auto colours = writer.MakePair(video.GetTextColor(), video.GetBackdropColor());
  FillBorder(video, writer, frame, pitch, 2 * kBorder);
  // 40 x 24 cells of 6 x 8 pixels from column 16; the two low pattern bits never show.
  for (int y = 0; y < 24; ++y) {
    uint8_t* row = RowAt(frame, pitch, kBorder + 8 * y) + 16 * W::kBytes;
    for (int x = 0; x < 40; ++x) {
      const uint32_t name = video.PeekVram(names + 40u * y + x);
      const uint8_t* pattern = Vram8(video, patterns + 8 * name);
      uint8_t* cell = row + 6 * x * W::kBytes;
#pragma GCC unroll 8
      for (int l = 0; l < 8; ++l) {
        W::template PutPair<6>(cell + static_cast<std::ptrdiff_t>(l) * pitch, pattern[l], colours);
      }
    }
  }
}

template <class W>
void RenderGraphics1(const VideoProcessor& video, uint8_t* frame, int32_t pitch) {
  const W writer(video);
  if (!video.IsDisplayEnabled()) return FillBackdrop(video, writer, frame, pitch);
  const uint32_t names = video.GetNameTable();
  const uint32_t colors = video.GetColorTable();
  const uint32_t patterns = video.GetPatternTable();
  FillBorder(video, writer, frame, pitch, kBorder);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t name = video.PeekVram(names + 32u * y + x);
      const uint8_t colour = video.PeekVram(colors + (name >> 3));
      const auto pair = writer.MakePair(colour >> 4, colour & 0x0F);
      const uint8_t* pattern = Vram8(video, patterns + 8 * name);
      uint8_t* cell = CellAt<W>(frame, pitch, y, x);
#pragma GCC unroll 8
      for (int l = 0; l < 8; ++l) {
        W::template PutPair<8>(cell + static_cast<std::ptrdiff_t>(l) * pitch, pattern[l], pair);
      }
    }
  }
  DrawSprites(video, writer, frame, pitch);
}

template <class W>
void RenderGraphics2(const VideoProcessor& video, uint8_t* frame, int32_t pitch) {
  const W writer(video);
  if (!video.IsDisplayEnabled()) return FillBackdrop(video, writer, frame, pitch);
  const ColourPairs<W> colours(writer);
  const uint32_t names = video.GetNameTable();
  const uint32_t colors = video.GetColorTable();
  const uint32_t patterns = video.GetPatternTable();
  // The low bits of R3 and R4 mask the cell's offset in the tables: with bits cleared,
  // bands (or groups of names) share the same patterns or colours.
  const std::array<uint8_t, 8>& r = video.GetRegisters();
  const uint32_t colorMask = (static_cast<uint32_t>(r[3] & 0x7F) << 6) | 0x3F;
  const uint32_t patternMask = (static_cast<uint32_t>(r[4] & 0x03) << 11) | 0x7FF;
  FillBorder(video, writer, frame, pitch, kBorder);
  for (int y = 0; y < 24; ++y) {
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
#pragma GCC unroll 8
      for (int l = 0; l < 8; ++l, out += pitch) {
        W::template PutPair<8>(out, patternRows[l], colours[colourRows[l]]);
      }
    }
  }
  DrawSprites(video, writer, frame, pitch);
}

template <class W>
void RenderMulticolor(const VideoProcessor& video, uint8_t* frame, int32_t pitch) {
  const W writer(video);
  if (!video.IsDisplayEnabled()) return FillBackdrop(video, writer, frame, pitch);
  const ColourPairs<W> colours(writer);
  const uint32_t names = video.GetNameTable();
  const uint32_t patterns = video.GetPatternTable();
  FillBorder(video, writer, frame, pitch, kBorder);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t name = video.PeekVram(names + 32u * y + x);
      const uint32_t blocks = patterns + 8 * name + 2u * (y & 3);
      uint8_t* cell = CellAt<W>(frame, pitch, y, x);
      // Two block bytes: the first for cell lines 0-3, the second for 4-7; the high
      // nibble colours the left four pixels.
      for (int half = 0; half < 2; ++half) {
        const uint8_t pair = video.PeekVram(blocks + half);
#pragma GCC unroll 8
        for (int l = 4 * half; l < 4 * half + 4; ++l) {
          W::template PutPair<8>(cell + static_cast<std::ptrdiff_t>(l) * pitch, 0xF0,
                                 colours[pair]);
        }
      }
    }
  }
  DrawSprites(video, writer, frame, pitch);
}

template <class W>
constexpr RendererSet MakeSet() {
  return {{RenderText<W>, RenderGraphics1<W>, RenderGraphics2<W>, RenderMulticolor<W>}};
}

constexpr RendererSet kPortableSets[4] = {MakeSet<Writer8>(), MakeSet<Writer16>(),
                                          MakeSet<Writer24>(), MakeSet<Writer32>()};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZW_RENDER_AVX2 1
// The same renderers with everything inlined and compiled for AVX2. A frame is bound by
// its stores, and AVX2 halves their number.
template <ModeRenderer render>
__attribute__((target("avx2"), flatten)) void Avx2(const VideoProcessor& video, uint8_t* frame,
                                                   int32_t pitch) {
  render(video, frame, pitch);
}

template <class W>
constexpr RendererSet MakeAvx2Set() {
  return {{Avx2<RenderText<W>>, Avx2<RenderGraphics1<W>>, Avx2<RenderGraphics2<W>>,
           Avx2<RenderMulticolor<W>>}};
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
