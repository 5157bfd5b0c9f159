// SPDX-License-Identifier: MIT
#include "frontends/libretro/palettes.h"

#include "core/video/video_display.h"

namespace {

// The chip's luminance (Y) and colour-difference (R-Y, B-Y) outputs for the 16 colours, in
// volts, as its data sheet gives them; R-Y and B-Y are 0.47 V for no colour.
struct SignalLevels {
  double y, ry, by;
};
constexpr std::array<SignalLevels, kPaletteCount> kLevels = {{
    {0.00, 0.47, 0.47},  // 0, transparent: shown as black
    {0.00, 0.47, 0.47},  // black
    {0.53, 0.07, 0.20},  // medium green
    {0.67, 0.17, 0.27},  // light green
    {0.40, 0.40, 1.00},  // dark blue
    {0.53, 0.43, 0.93},  // light blue
    {0.47, 0.83, 0.30},  // dark red
    {0.73, 0.00, 0.70},  // cyan
    {0.53, 0.93, 0.27},  // medium red
    {0.67, 0.93, 0.27},  // light red
    {0.73, 0.57, 0.07},  // dark yellow
    {0.80, 0.57, 0.17},  // light yellow
    {0.47, 0.13, 0.23},  // dark green
    {0.53, 0.73, 0.67},  // magenta
    {0.80, 0.47, 0.47},  // gray
    {1.00, 0.47, 0.47},  // white
}};

constexpr uint32_t Channel(double value) {
  const double clamped = value < 0 ? 0 : (value > 1 ? 1 : value);
  return static_cast<uint32_t>(clamped * 255 + 0.5);
}

// Y of 1 V is full scale; the colour differences around their 0.47 V rest level add to it
// as R - Y and B - Y, and G follows from the luminance weights.
constexpr uint32_t FromLevels(const SignalLevels& levels) {
  const double red = levels.y + (levels.ry - 0.47);
  const double blue = levels.y + (levels.by - 0.47);
  const double green = (levels.y - 0.299 * red - 0.114 * blue) / 0.587;
  return Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

constexpr IndexPalette MakeComputed() {
  IndexPalette palette{};
  for (uint32_t i = 0; i < kPaletteCount; ++i) palette[i] = FromLevels(kLevels[i]);
  palette[kPaletteCount] = palette[0];
  return palette;
}

constexpr IndexPalette MakeTable(const std::array<uint32_t, kPaletteCount>& colours) {
  IndexPalette palette{};
  for (uint32_t i = 0; i < kPaletteCount; ++i) palette[i] = colours[i];
  palette[kPaletteCount] = colours[0];
  return palette;
}

constexpr IndexPalette kComputed = MakeComputed();
constexpr IndexPalette kTable = MakeTable(kPalette);
constexpr IndexPalette kPalTable = MakeTable(kPalPalette);

}  // namespace

const IndexPalette& GetPalette(PaletteChoice choice, VideoStandard standard) {
  if (choice == PaletteChoice::Computed) return kComputed;
  return standard == VideoStandard::Pal ? kPalTable : kTable;
}
