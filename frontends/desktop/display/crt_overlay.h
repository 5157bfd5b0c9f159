// SPDX-License-Identifier: MIT
// The scanline and shadow-mask look drawn on the CPU: one image of per-channel factors, the
// size of the picture's rectangle on the screen, multiplied byte by byte into the scaled
// picture in one pass (a loop the compiler turns into vector instructions; QPainter's
// Multiply composition took four times as long). It is made again only when the rectangle
// or the effect changes, so a frame costs the one multiply.
//
// Scanlines: with at least two screen rows for each of the picture's lines, the rows whose
// centre falls in the last third of a line are dimmed to kScanlineLevel/255, as the dark
// gaps between a television's lines. The shadow mask: screen columns in turn favour red,
// green and blue, the two other channels at kMaskLevel/255. The GPU path's shader
// (gl_picture_view.cpp) computes the same factors.
//
// Threads: user-interface thread only.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

#include "frontends/desktop/display/picture_scaler.h"

inline constexpr int kScanlineLevel = 150;
inline constexpr int kMaskLevel = 190;

class CrtOverlay {
 public:
  // The factors for a picture of `lines` lines drawn `target` pixels large; a null image
  // for no effect.
  const QImage& For(QSize target, int lines, CrtEffect effect);

  // Multiplies `picture` (RGB32, as large as the factors last made) by them: each byte
  // becomes byte x factor / 256, rounded up, so that a factor of 255 keeps it.
  void Apply(QImage& picture) const;

  // Whether screen row `row` of a picture of `lines` lines, `height` rows high, is a gap.
  static bool ScanlineGap(int row, int height, int lines);

 private:
  QImage overlay;
  QSize size;
  int madeLines = 0;
  CrtEffect madeEffect = CrtEffect::None;
};
