// SPDX-License-Identifier: MIT
// Reads the mono 16-bit samples of a WAV file the headless runner recorded; empty when the
// file cannot be read.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<int16_t> ReadWavSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<int16_t> samples(static_cast<size_t>(info.frames));
  sf_read_short(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}
