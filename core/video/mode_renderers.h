// SPDX-License-Identifier: MIT
// The renderer family: for each depth, one renderer per screen mode, all instances of the
// same table walks over a pixel writer (pixel_writers.h). A renderer draws a band of the
// frame's rows from the chip's state as it is, so that the chip can draw each band of
// lines when the beam has passed it.
#pragma once

#include <array>
#include <cstdint>

#include "core/video/video_processor.h"

struct RendererSet {
  std::array<ModeRenderer, kScreenModeCount> modes;  // indexed by ScreenMode
};

// Builds of the same renderers: portable C++, and on x86-64 one compiled for AVX2.
enum class RendererFlavour : uint8_t { Portable, Avx2 };

// Whether the host can run that flavour.
bool HasRendererFlavour(RendererFlavour flavour);
// The set for 8, 16, 24 or 32 bits per pixel in the given flavour; null for any other
// depth or a flavour the host cannot run.
const RendererSet* FindRendererSet(uint8_t depth, RendererFlavour flavour);
// The same in the best flavour the host can run.
const RendererSet* FindRendererSet(uint8_t depth);
