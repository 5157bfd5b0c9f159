// SPDX-License-Identifier: MIT
#include "frontends/headless/media_files.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(MediaFiles, PngKeepsEveryPixel) {
  const fs::path path = fs::temp_directory_path() / "zw-media-test.png";
  std::vector<uint8_t> rgb(5 * 3 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 17);
  ASSERT_TRUE(WritePngRgb(path.string(), 5, 3, rgb));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
  EXPECT_EQ(image.width, 5u);
  EXPECT_EQ(image.height, 3u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr), 0);
  EXPECT_EQ(back, rgb);
  fs::remove(path);
}

TEST(MediaFiles, PngRefusesBadSizesAndPaths) {
  EXPECT_FALSE(WritePngRgb("/tmp/zw-x.png", 2, 2, std::vector<uint8_t>(11)));
  EXPECT_FALSE(WritePngRgb("/tmp/zw-x.png", 0, 2, {}));
  EXPECT_FALSE(WritePngRgb("/nonexistent-dir/x.png", 1, 1, std::vector<uint8_t>(3)));
}

// The header's size decides before anything is decoded; what is no PNG says why.
TEST(MediaFiles, PngReadsAreBounded) {
  const fs::path path = fs::temp_directory_path() / "zw-media-bounds.png";
  const std::vector<uint8_t> rgb(4 * 3 * 3, 0x7F);
  ASSERT_TRUE(WritePngRgb(path.string(), 4, 3, rgb));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(path);

  PngPicture picture;
  std::string error;
  ASSERT_TRUE(DecodePngRgb(bytes.data(), bytes.size(), 12, picture, error)) << error;
  EXPECT_EQ(picture.rgb, rgb);
  ASSERT_TRUE(DecodePngRgb(bytes.data(), bytes.size(), 11, picture, error)) << error;
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 3);
  EXPECT_TRUE(picture.rgb.empty()) << "one pixel over the limit: not decoded";

  const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 20);
  const std::string text = "not a picture";
  for (const auto& bad : {cut, std::vector<uint8_t>(text.begin(), text.end()),
                          std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)}) {
    error.clear();
    EXPECT_FALSE(DecodePngRgb(bad.data(), bad.size(), kMaxPngPixels, picture, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(DecodePngRgb(nullptr, 0, kMaxPngPixels, picture, error));
  EXPECT_EQ(error, "the file is empty");
  EXPECT_FALSE(ReadPng("/dev/zero", kMaxPngPixels, picture, error));
  EXPECT_EQ(error, "it is not a regular file");
}

TEST(MediaFiles, WavIsSixteenBitMonoAtTheRate) {
  const fs::path path = fs::temp_directory_path() / "zw-media-test.wav";
  const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
  ASSERT_TRUE(WriteWavMono16(path.string(), 48000, samples));
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<int16_t> back(samples.size());
  EXPECT_EQ(sf_read_short(file, back.data(), static_cast<sf_count_t>(back.size())),
            static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  EXPECT_EQ(back, samples);
  fs::remove(path);
  EXPECT_FALSE(WriteWavMono16("/nonexistent-dir/x.wav", 48000, samples));
}

}  // namespace
