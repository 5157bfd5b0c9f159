// SPDX-License-Identifier: MIT
// The power spectrum of a stretch of 16-bit audio (Hann window, FFTW), with its strongest
// component, fundamental and centroid over a band.
#pragma once

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

class Spectrum {
 public:
  Spectrum(const int16_t* samples, size_t count, int rate)
      : binHz(static_cast<double>(rate) / static_cast<double>(count)), power(count / 2 + 1) {
    std::vector<double> in(count);
    for (size_t n = 0; n < count; ++n) {
      const double window =
          0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / count);
      in[n] = samples[n] * window;
    }
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * power.size()));
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(count), in.data(), out, FFTW_ESTIMATE);
    fftw_execute(plan);
    for (size_t k = 0; k < power.size(); ++k)
      power[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    fftw_destroy_plan(plan);
    fftw_free(out);
  }

  // Frequency of the strongest bin within [from, to] hertz.
  double Peak(double from, double to) const {
    size_t best = Bin(from);
    for (size_t k = Bin(from); k <= Bin(to); ++k) {
      if (power[k] > power[best]) best = k;
    }
    return static_cast<double>(best) * binHz;
  }

  // The lowest peak within [from, to] hertz with at least half the power of the strongest:
  // the fundamental of a line spectrum whose first harmonics are about as strong.
  double Fundamental(double from, double to) const {
    const double strongest = power[Bin(Peak(from, to))];
    for (size_t k = Bin(from) + 1; k < Bin(to); ++k) {
      if (power[k] >= 0.5 * strongest && power[k] >= power[k - 1] && power[k] >= power[k + 1]) {
        return static_cast<double>(k) * binHz;
      }
    }
    return Peak(from, to);
  }

  // Power-weighted mean frequency within [from, to] hertz.
  double Centroid(double from, double to) const {
    double weighted = 0, total = 0;
    for (size_t k = Bin(from); k <= Bin(to); ++k) {
      weighted += power[k] * static_cast<double>(k) * binHz;
      total += power[k];
    }
    return total > 0 ? weighted / total : 0;
  }

 private:
  size_t Bin(double hz) const {
    const auto k = static_cast<size_t>(std::lround(hz / binHz));
    return k < power.size() ? k : power.size() - 1;
  }

  double binHz;
  std::vector<double> power;
};
