// SPDX-License-Identifier: MIT
// The colours the core turns the video processor's colour indices into: the program's own
// table (the PAL console's chip's own on that console), or one computed from the chip's
// documented signal levels.
#pragma once

#include <array>
#include <cstdint>

#include "core/video/video_timing.h"

enum class PaletteChoice : uint8_t { Table = 0, Computed = 1 };

// Colours 0-15, then index 16 (colour 0 on a backdrop of 0), as 0x00RRGGBB. Colour 0 and
// index 16 are black in both.
constexpr int kPaletteIndices = 17;
using IndexPalette = std::array<uint32_t, kPaletteIndices>;

const IndexPalette& GetPalette(PaletteChoice choice, VideoStandard standard = VideoStandard::Ntsc);
