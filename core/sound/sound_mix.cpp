// SPDX-License-Identifier: MIT
#include "core/sound/sound_mix.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "core/sound/sound_levels.h"

namespace {

constexpr double kToSamples =
    1.0 / (double(int64_t{1} << BandLimitedBuffer::kUnitShift) * sound_levels::kUnitsPerSample);
// The DC blocker's state is at most the chips' whole swing, in 16-bit steps.
constexpr double kMostFilterValue =
    2.0 * double(sound_levels::kAllChannels) / sound_levels::kUnitsPerSample;

}  // namespace

SoundMix::SoundMix(SoundGenerator& consoleChip, Ay8910& moduleChip, const uint32_t* cycleCounter)
    : console(consoleChip), module(moduleChip), counter(cycleCounter) {
  console.Connect(counter, &buffer);
  module.Connect(counter, &buffer);
  ApplyRates();
}

void SoundMix::SetClock(uint32_t clock) {
  if (clock == cpuClock) return;
  cpuClock = clock;
  ApplyRates();
}

void SoundMix::SetOutputRate(uint32_t rate) {
  EndFrame(*counter);
  outputRate = rate;
  ApplyRates();
}

void SoundMix::ApplyRates() {
  buffer.SetRates(cpuClock, outputRate);
  // A tone whose square is above half the output rate sounds as its mean: periods N with
  // clock / (32 N) above rate / 2. Without an output, as at the usual 48 kHz.
  const uint64_t rate = outputRate != 0 ? outputRate : 48000;
  const auto steady = static_cast<uint16_t>((cpuClock - 1) / (16 * rate));
  console.SetSteadyPeriod(steady);
  module.SetSteadyPeriod(steady);
  const double sampleRate = outputRate != 0 ? outputRate : 48000.0;
  highPassPole = std::exp(-2 * std::numbers::pi * kHighPassHz / sampleRate);
  StartAfresh();
}

void SoundMix::StartAfresh() {
  buffer.Restart(*counter);
  lastIn = double(buffer.GetTotal()) / sound_levels::kUnitsPerSample;
  lastOut = 0;
}

void SoundMix::EndFrame(uint32_t cycle) {
  console.RunTo(cycle);
  module.RunTo(cycle);
  sums.clear();
  buffer.EndFrame(cycle, sums);
  if (sums.empty()) return;
  const size_t at = queue.size();
  queue.resize(at + sums.size());
  const double scale = soundOn ? gain : 0.0;
  double in1 = lastIn;
  double out1 = lastOut;
  for (size_t i = 0; i < sums.size(); ++i) {
    const double in = double(sums[i]) * kToSamples;
    const double y = in - in1 + highPassPole * out1;
    in1 = in;
    out1 = y;
    const double sample = std::nearbyint(y * scale);
    queue[at + i] = static_cast<int16_t>(std::clamp(sample, -32768.0, 32767.0));
  }
  lastIn = in1;
  lastOut = out1;
}

void SoundMix::Rebase(uint32_t cycle) {
  buffer.Rebase(cycle);
  console.Rebase(cycle);
  module.Rebase(cycle);
}

size_t SoundMix::TakeSamples(std::vector<int16_t>& out) {
  const size_t count = queue.size();
  out.insert(out.end(), queue.begin(), queue.end());
  queue.clear();
  return count;
}

int SoundMix::SetSoundOn(int on) {
  soundOn = on != 0;
  return 1;
}

int SoundMix::SetVolumeLevel(int level) {
  const int previous = volumeLevel;
  volumeLevel = std::clamp(level, 0, kMaxVolumeLevel);
  gain = std::pow(10.0, -volumeLevel / 20.0);
  return previous;
}

int SoundMix::SetChannelEnabled(int channel, int enabled) {
  if (channel >= 0 && channel < SoundGenerator::kChannels) {
    return console.SetChannelEnabled(channel, enabled);
  }
  if (channel == kModuleTones) return module.SetTonesEnabled(enabled);
  if (channel == kModuleNoise) return module.SetNoiseEnabled(enabled);
  return 0;
}

int SoundMix::IsChannelEnabled(int channel) const {
  if (channel >= 0 && channel < SoundGenerator::kChannels) return console.IsChannelEnabled(channel);
  if (channel == kModuleTones) return module.AreTonesEnabled();
  if (channel == kModuleNoise) return module.IsNoiseEnabled();
  return 0;
}

void SoundMix::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  buffer.SaveState(out);
  out.U64(std::bit_cast<uint64_t>(lastIn));
  out.U64(std::bit_cast<uint64_t>(lastOut));
  out.End();
}

bool SoundMix::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  bool resumed = false;
  buffer.LoadState(in, console.GetOutput() + module.GetOutput(), &resumed);
  const double filterIn = std::bit_cast<double>(in.U64());
  const double filterOut = std::bit_cast<double>(in.U64());
  // A damaged filter value would stay in the output for ever.
  in.Check(std::isfinite(filterIn) && std::isfinite(filterOut) &&
               std::fabs(filterIn) <= kMostFilterValue && std::fabs(filterOut) <= kMostFilterValue,
           "the output filter holds an impossible value");
  if (!in.End() || !in.Applying()) return in.Ok();
  buffer.Rebase(*counter);
  if (resumed) {
    lastIn = filterIn;
    lastOut = filterOut;
  } else {
    StartAfresh();
  }
  return true;
}
