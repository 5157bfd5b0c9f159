// Writing the runner's screenshots (PNG) and audio recordings (WAV) with libpng and
// libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads any PNG as 8-bit RGB (three bytes a pixel, rows top to bottom); on failure returns
// false with `error` saying why.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                std::string& error);
// `rgb` holds width * height pixels of three bytes, rows top to bottom.
bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// 16-bit PCM, one channel.
bool WriteWavMono16(const std::string& path, int sampleRate, const std::vector<int16_t>& samples);
