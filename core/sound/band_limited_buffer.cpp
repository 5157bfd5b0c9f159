// SPDX-License-Identifier: MIT
#include "core/sound/band_limited_buffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/bus/state_stream.h"

namespace {

constexpr int kTaps = BandLimitedBuffer::kTaps;
constexpr int kPhases = BandLimitedBuffer::kPhases;
constexpr int32_t kUnit = int32_t{1} << BandLimitedBuffer::kUnitShift;
// Kaiser window's beta: side lobes some 90 dB down.
constexpr double kKaiserBeta = 9.0;

using Kernel = std::array<std::array<int32_t, kTaps>, kPhases>;

double BesselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Phase p puts the step's middle p / kPhases of a sample past tap kLatency. The running sum
// of the taps is the band-limited step itself at the sample points, so each tap is the
// impulse's area over its sample (the step's rise from one sample to the next), not the
// impulse's value at it: summing point samples of the impulse would lift the highs by the
// difference between a sum and an integral (4 dB at half the rate). The step is the
// impulse's integral on a grid of kFine points a phase. Each phase's taps are rounded to
// integers that add up to kUnit exactly, the rounding's remainder on the largest tap.
Kernel MakeKernel() {
  constexpr int kFine = 8;
  constexpr int kPerSample = kPhases * kFine;
  constexpr int kPoints = kTaps * kPerSample;
  const double half = kTaps / 2.0;
  const double i0Beta = BesselI0(kKaiserBeta);
  const auto impulse = [&](double x) {
    const double u = BandLimitedBuffer::kCutoff * x;
    const double sinc = u == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
    const double r = x / half;
    return r <= -1 || r >= 1 ? 0.0 : sinc * BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta;
  };
  // step[i]: the impulse's integral from -half to -half + i / kPerSample (trapezoids).
  std::vector<double> step(kPoints + 1, 0.0);
  double previous = impulse(-half);
  for (int i = 1; i <= kPoints; ++i) {
    const double value = impulse(-half + static_cast<double>(i) / kPerSample);
    step[i] = step[i - 1] + 0.5 * (previous + value) / kPerSample;
    previous = value;
  }
  const auto stepAt = [&](int index) { return step[std::clamp(index, 0, kPoints)]; };
  Kernel kernel{};
  for (int p = 0; p < kPhases; ++p) {
    std::array<double, kTaps> taps{};
    double sum = 0;
    for (int j = 0; j < kTaps; ++j) {
      // Tap j's sample lies at j - kLatency - p / kPhases from the step's middle.
      const int at =
          (j - BandLimitedBuffer::kLatency) * kPerSample + kTaps / 2 * kPerSample - p * kFine;
      taps[j] = stepAt(at) - stepAt(at - kPerSample);
      sum += taps[j];
    }
    int32_t rounded = 0;
    int largest = 0;
    for (int j = 0; j < kTaps; ++j) {
      kernel[p][j] = static_cast<int32_t>(std::lround(taps[j] / sum * kUnit));
      rounded += kernel[p][j];
      if (kernel[p][j] > kernel[p][largest]) largest = j;
    }
    kernel[p][largest] += kUnit - rounded;
  }
  return kernel;
}

const Kernel& TheKernel() {
  static const Kernel kernel = MakeKernel();
  return kernel;
}

// A state holds at most this many samples' increments: a frame ends only where the CPU
// stands, so no more than the taps reach past it.
constexpr uint32_t kMaxSavedPending = kTaps + 1;

}  // namespace

void BandLimitedBuffer::SetRates(uint32_t cpuClock, uint32_t outputRate) {
  clock = std::max<uint32_t>(cpuClock, 1);
  rate = outputRate;
  TheKernel();
  Restart(frameStart);
}

void BandLimitedBuffer::Restart(uint32_t cycle) {
  frameStart = cycle;
  offset = 0;
  std::fill(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(used), int64_t{0});
  used = 0;
  sum = total * kUnit;
}

void BandLimitedBuffer::AddStep(uint32_t relative, int32_t delta) {
  // A step from before the frame (which no chip makes) lands at its start.
  if (static_cast<int32_t>(relative) < 0) relative = 0;
  const uint64_t position = offset + uint64_t{relative} * rate;
  const size_t index = static_cast<size_t>(position / clock);
  const auto phase = static_cast<size_t>((position % clock) * kPhases / clock);
  if (index + kTaps > pending.size())
    pending.resize(std::max(pending.size() * 2, index + kTaps), 0);
  const std::array<int32_t, kTaps>& taps = TheKernel()[phase];
  int64_t* at = pending.data() + index;
  for (int j = 0; j < kTaps; ++j) at[j] += int64_t{delta} * taps[j];
  used = std::max(used, index + kTaps);
}

void BandLimitedBuffer::EndFrame(uint32_t cycle, std::vector<int64_t>& out) {
  uint32_t relative = cycle - frameStart;
  // A counter behind the frame (which the machine rebases first) ends nothing.
  if (static_cast<int32_t>(relative) < 0) relative = 0;
  frameStart = cycle;
  if (rate == 0) return;
  const uint64_t end = offset + uint64_t{relative} * rate;
  const size_t samples = static_cast<size_t>(end / clock);
  offset = end % clock;
  const size_t at = out.size();
  out.resize(at + samples);
  int64_t running = sum;
  for (size_t i = 0; i < samples; ++i) {
    if (i < used) running += pending[i];
    out[at + i] = running;
  }
  sum = running;
  // What reaches past the frame moves to the front.
  if (samples >= used) {
    std::fill(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(used), int64_t{0});
    used = 0;
  } else {
    std::copy(pending.begin() + static_cast<ptrdiff_t>(samples),
              pending.begin() + static_cast<ptrdiff_t>(used), pending.begin());
    std::fill(pending.begin() + static_cast<ptrdiff_t>(used - samples),
              pending.begin() + static_cast<ptrdiff_t>(used), int64_t{0});
    used -= samples;
  }
}

void BandLimitedBuffer::SaveState(StateWriter& out) const {
  out.U32(clock);
  out.U32(rate);
  out.U64(offset);
  // Always as many, zeros past the last used: a state keeps its size from one frame to the
  // next (the rewind ring keeps the differences of states of one size).
  out.U32(kMaxSavedPending);
  for (uint32_t i = 0; i < kMaxSavedPending; ++i) {
    out.U64(i < used ? static_cast<uint64_t>(pending[i]) : 0);
  }
  out.U64(static_cast<uint64_t>(sum));
}

bool BandLimitedBuffer::LoadState(StateReader& in, int64_t chipsOutput, bool* resumed) {
  const uint32_t savedClock = in.U32();
  const uint32_t savedRate = in.U32();
  const uint64_t savedOffset = in.U64();
  const uint32_t count = in.U32();
  in.Check(count <= kMaxSavedPending,
           std::to_string(count) + " samples of steps waiting are more than a step reaches");
  std::array<int64_t, kMaxSavedPending> steps{};
  for (uint32_t i = 0; i < count && i < kMaxSavedPending; ++i) {
    steps[i] = static_cast<int64_t>(in.U64());
  }
  const auto savedSum = static_cast<int64_t>(in.U64());
  in.Check(savedClock != 0 && savedOffset < savedClock,
           "the sound's place within a sample is out of range");
  // The chips' output is bounded; so is every sum of it.
  constexpr int64_t kBound = int64_t{1} << 40;
  bool bounded = savedSum > -(kBound << 16) && savedSum < (kBound << 16);
  for (uint32_t i = 0; i < count && i < kMaxSavedPending; ++i) {
    bounded = bounded && steps[i] > -(kBound << 16) && steps[i] < (kBound << 16);
  }
  in.Check(bounded, "the sound's running sum is out of range");
  if (!in.Applying()) return in.Ok();
  total = chipsOutput;
  *resumed = savedClock == clock && savedRate == rate && rate != 0;
  if (!*resumed) {
    Restart(frameStart);
    return true;
  }
  std::fill(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(used), int64_t{0});
  std::copy_n(steps.begin(), count, pending.begin());
  used = count;
  while (used > 0 && pending[used - 1] == 0) --used;
  offset = savedOffset;
  sum = savedSum;
  return true;
}
