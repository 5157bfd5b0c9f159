// SPDX-License-Identifier: MIT
// Where the picture sits for several client areas in each scaling, and the CPU effect's
// factors: which screen rows are scanline gaps, and the shadow mask's columns.
#include "frontends/desktop/display/picture_scaler.h"

#include <gtest/gtest.h>

#include "frontends/desktop/display/crt_overlay.h"

namespace {

const QSize kFrame(272, 208);

struct PlaceCase {
  QSize area;
  ScalingMode scaling;
  bool consoleAspect;
  QRect expected;
};

TEST(PictureScaler, PlacesThePictureForEachAreaAndScaling) {
  const PlaceCase cases[] = {
      // Stretch fills whatever it is given.
      {{272, 208}, ScalingMode::Stretch, false, {0, 0, 272, 208}},
      {{800, 600}, ScalingMode::Stretch, true, {0, 0, 800, 600}},
      // Normal and Double sizes are whole multiples already.
      {{272, 208}, ScalingMode::Integer, false, {0, 0, 272, 208}},
      {{544, 416}, ScalingMode::Integer, false, {0, 0, 544, 416}},
      {{800, 600}, ScalingMode::Integer, false, {128, 92, 544, 416}},
      {{1920, 1080}, ScalingMode::Integer, false, {280, 20, 1360, 1040}},
      {{600, 300}, ScalingMode::Integer, false, {164, 46, 272, 208}},
      // 8:7 pixels: whole multiples in height, the width rounded; too wide goes one down.
      {{1920, 1080}, ScalingMode::Integer, true, {183, 20, 1554, 1040}},
      {{544, 416}, ScalingMode::Integer, true, {116, 104, 311, 208}},
      {{622, 416}, ScalingMode::Integer, true, {0, 0, 622, 416}},
      // Smaller than the picture: fitted instead.
      {{200, 150}, ScalingMode::Integer, false, {2, 0, 196, 150}},
      // Fit: bound by the height, or by the width.
      {{1000, 416}, ScalingMode::Fit, false, {228, 0, 544, 416}},
      {{544, 1000}, ScalingMode::Fit, false, {0, 292, 544, 416}},
      {{640, 480}, ScalingMode::Fit, true, {0, 26, 640, 428}},
      {{1, 1}, ScalingMode::Fit, false, {0, 0, 1, 1}},
      // No area: nothing to place in.
      {{0, 0}, ScalingMode::Integer, false, {0, 0, 0, 0}},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(PlacePicture(c.area, kFrame, c.scaling, c.consoleAspect), c.expected)
        << c.area.width() << " x " << c.area.height() << " scaling " << int(c.scaling) << " aspect "
        << c.consoleAspect;
  }
}

// Rows whose centre lies in the last third of a line are gaps, from twice the lines on.
TEST(CrtOverlay, ScanlineGapsFallInTheLastThirdOfEachLine) {
  const struct {
    int height;
    std::vector<int> gaps;  // among the first six rows
  } cases[] = {
      {208, {}}, {300, {}}, {416, {1, 3, 5}}, {624, {2, 5}}, {832, {3}}, {1040, {3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<int> gaps;
    for (int row = 0; row < 6; ++row) {
      if (CrtOverlay::ScanlineGap(row, c.height, 208)) gaps.push_back(row);
    }
    EXPECT_EQ(gaps, c.gaps) << c.height;
  }
}

TEST(CrtOverlay, FactorsOfTheScanlinesAndTheShadowMask) {
  CrtOverlay overlay;
  EXPECT_TRUE(overlay.For({544, 416}, 208, CrtEffect::None).isNull());
  const QImage lines = overlay.For({544, 416}, 208, CrtEffect::Scanlines);
  ASSERT_EQ(lines.size(), QSize(544, 416));
  EXPECT_EQ(lines.pixel(7, 0), qRgb(255, 255, 255));
  EXPECT_EQ(lines.pixel(7, 1), qRgb(kScanlineLevel, kScanlineLevel, kScanlineLevel));
  const QImage mask = overlay.For({544, 416}, 208, CrtEffect::ShadowMask);
  EXPECT_EQ(mask.pixel(0, 0), qRgb(255, kMaskLevel, kMaskLevel));
  EXPECT_EQ(mask.pixel(1, 0), qRgb(kMaskLevel, 255, kMaskLevel));
  EXPECT_EQ(mask.pixel(5, 0), qRgb(kMaskLevel, kMaskLevel, 255));
  const int dim = kMaskLevel * kScanlineLevel / 255;
  EXPECT_EQ(mask.pixel(3, 1), qRgb(kScanlineLevel, dim, dim));
}

}  // namespace
