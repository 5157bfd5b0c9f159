// SPDX-License-Identifier: MIT
// Where the console's picture sits in the window's client area (or on the screen in full
// screen), and how it is drawn there. The window's sizes (Normal 1:1, Double 2:1, Custom)
// stay the client area's; the scaling only places the picture inside it, centred, with
// black around it:
//   Stretch  the whole area, whatever its shape (the window's own behaviour);
//   Fit      the largest size that fits with the picture's aspect kept;
//   Integer  the largest whole multiple of the picture's height that fits, its width
//            following the aspect; an area smaller than the picture itself gets Fit.
// The aspect is the frame's with square pixels, or with the console's pixels 8:7 as wide
// as they are high (as its picture filled a television); with 8:7 an Integer picture is a
// whole multiple in height only, its width rounded.
//
// Threads: any; pure functions.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>

enum class ScalingMode : uint32_t { Stretch = 0, Fit = 1, Integer = 2 };
enum class CrtEffect : uint32_t { None = 0, Scanlines = 1, ShadowMask = 2 };

struct PictureOptions {
  ScalingMode scaling = ScalingMode::Stretch;
  bool consoleAspect = false;  // 8:7 pixels
  bool smooth = false;         // bilinear rather than nearest-pixel scaling
  CrtEffect effect = CrtEffect::None;

  friend bool operator==(const PictureOptions&, const PictureOptions&) = default;
};

// The console's pixel: 8 wide for 7 high.
inline constexpr int kConsolePixelWidth = 8;
inline constexpr int kConsolePixelHeight = 7;

// The rectangle of `area` (at 0, 0) the picture of `picture` pixels is drawn into.
QRect PlacePicture(QSize area, QSize picture, ScalingMode scaling, bool consoleAspect);
