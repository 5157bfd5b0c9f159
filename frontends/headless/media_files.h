// SPDX-License-Identifier: MIT
// The runner's screenshots and golden pictures (PNG) and audio recordings (WAV), with
// libpng and libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The largest PNG read: a file of 64 MB, a picture of 16 megapixels.
inline constexpr uint32_t kMaxPngFileBytes = 64u << 20;
inline constexpr uint64_t kMaxPngPixels = uint64_t{4096} * 4096;

// A PNG's size, and its pixels as 8-bit RGB (three bytes a pixel, rows top to bottom).
struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // empty when the picture was too large to decode
};

// Decodes PNG bytes. The header's size is checked first: a picture of more than
// `maxPixels` pixels is not decoded (true, its size and no pixels). False with `error`
// saying why for bytes that are no PNG or cannot be decoded.
bool DecodePngRgb(const uint8_t* data, size_t size, uint64_t maxPixels, PngPicture& picture,
                  std::string& error);
// The same from a file, read as images are (a regular file, at most kMaxPngFileBytes).
bool ReadPng(const std::string& path, uint64_t maxPixels, PngPicture& picture, std::string& error);
// Any PNG of at most kMaxPngPixels as 8-bit RGB; on failure, a larger one included, returns
// false with `error` saying why.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                std::string& error);
// `rgb` holds width * height pixels of three bytes, rows top to bottom.
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// 16-bit PCM, one channel.
bool WriteWavMono16(const std::string& path, int sampleRate, const std::vector<int16_t>& samples);
