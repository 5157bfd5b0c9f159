// SPDX-License-Identifier: MIT
#include "tests/frontends/libretro/libretro_test_support.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/digest/crc32.h"
#include "core/machine/state_image.h"
#include "frontends/headless/media_files.h"
#include "tests/support/temp_dir.h"

// These helpers give the tests a reference picture, count the pixels in which a core's frame
// departs from it, and edit state images byte by byte. The picture comes from a separate headless
// run that writes a PNG at its last frame and reads it back.
RgbFrame HeadlessFrame(const std::string& rom, uint32_t frames, const std::string& script,
                       std::array<ControllerType, 2> controllers) {
  TempDir dir("zw-libretro");
  HeadlessOptions options;
  options.cartridge = rom;
  options.bios = kBootRom;
  options.frames = frames;
  options.controllers = controllers;
  const std::string png = dir / "frame.png";
  options.screenshotsAt = {{frames, png}};
  if (!script.empty()) options.inputFile = dir.Write("input.txt", script);
  HeadlessRunner runner(options);
  EXPECT_EQ(runner.Run(), kExitOk) << runner.Error();
  RgbFrame picture;
  std::string why;
  EXPECT_TRUE(ReadPngRgb(png, picture.width, picture.height, picture.rgb, why)) << why;
  return picture;
}

size_t DifferingPixels(const Frame& frame, const RgbFrame& expected) {
  if (static_cast<int>(frame.width) != expected.width ||
      static_cast<int>(frame.height) != expected.height) {
    // One more than the pixels there are, so a wrong size can't pass for a small difference, even
    // with an empty frame.
    return frame.pixels.size() + 1;
  }
  const std::vector<uint8_t> rgb = frame.Rgb();
  size_t differing = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (!std::equal(rgb.begin() + i, rgb.begin() + i + 3, expected.rgb.begin() + i)) ++differing;
  }
  return differing;
}

void Put(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int count) {
  // Lowest byte first: 0x0102 with a count of 2 stores 02, then 01. The vector must already reach
  // at + count.
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

size_t ImageEnd(const std::vector<uint8_t>& state) {
  StateHeader header;
  EXPECT_TRUE(ReadStateHeader(state.data(), state.size(), header));
  return header.imageSize;
}

void Reseal(std::vector<uint8_t>& image, size_t end) {
  Crc32 crc;
  // Bytes 64 to 67 hold the checksum itself and are skipped; end must be at least 68, or the
  // subtraction wraps.
  crc.Update(image.data(), 64);
  crc.Update(image.data() + 68, end - 68);
  Put(image, 64, crc.Value(), 4);
}
