// SPDX-License-Identifier: MIT
#include "resources/icons/icons.h"

#include <QColor>
#include <QImage>
#include <set>

#include <gtest/gtest.h>

namespace {

// Checks the built-in icons by decoding their PNG bytes through Qt and looking at size, palette,
// transparency and colours. Decode returns a null image when the bytes can't be read, so the
// format test checks for that first.
QImage Decode(int id) {
  const std::string_view png = IconPng(id);
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                     "PNG");
  return image;
}

// Pixels that are not fully opaque are skipped, so the mask adds no colour.
std::set<QRgb> OpaqueColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 255) colours.insert(pixel);
    }
  }
  return colours;
}

TEST(Icons, BothAre32By32With16ColoursAndAMask) {
  for (int id : {kProgramIcon, kCartridgeIcon}) {
    const QImage image = Decode(id);
    ASSERT_FALSE(image.isNull()) << id;
    EXPECT_EQ(image.size(), QSize(32, 32)) << id;
    EXPECT_LE(image.colorCount(), 16) << id;
    // colorCount is 0 for an image without a palette, which would pass the upper limit alone.
    EXPECT_GT(image.colorCount(), 0) << id;
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id;
  }
}

TEST(Icons, TheMotifsHaveTheirColours) {
  const std::set<QRgb> program = OpaqueColours(Decode(kProgramIcon));
  EXPECT_TRUE(program.count(qRgb(0, 0, 0)));        // the screen
  EXPECT_TRUE(program.count(qRgb(255, 255, 255)));  // the lines
  // Black and white count too, leaving at least six others.
  EXPECT_GE(program.size(), 8u);                    // and the colour bars
  const std::set<QRgb> cartridge = OpaqueColours(Decode(kCartridgeIcon));
  EXPECT_TRUE(cartridge.count(qRgb(255, 255, 0)));  // CART in yellow
}

TEST(Icons, OtherNumbersHaveNoIcon) {
  EXPECT_TRUE(IconPng(0).empty());
  EXPECT_TRUE(IconPng(111).empty());
}

}  // namespace
