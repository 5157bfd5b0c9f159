// SPDX-License-Identifier: MIT
// Register decoding, the counters in emulated time and the channel switches.
#include "core/sound/sound_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/sound/band_limited_buffer.h"
#include "core/sound/sound_levels.h"

const std::array<int32_t, 16> SoundGenerator::kAttenuationLevel = [] {
  std::array<int32_t, 16> levels{};
  for (int a = 0; a < 15; ++a) {
    levels[a] = static_cast<int32_t>(
        std::lround(sound_levels::kConsoleChannel * std::pow(10.0, -2.0 * a / 20.0)));
  }
  levels[15] = 0;
  return levels;
}();

SoundGenerator::SoundGenerator() {
  Reset();
}

void SoundGenerator::Connect(const uint32_t* cycleCounter, BandLimitedBuffer* output) {
  clock = cycleCounter;
  out = output;
  if (clock != nullptr) ticks.lastCycle = *clock;
}

int SoundGenerator::Attach(int port) {
  attachedPort = static_cast<uint8_t>(port);
  return 1;
}

uint8_t SoundGenerator::ReadPort(int) {
  return 0xFF;
}

void SoundGenerator::WritePort(int, uint8_t value) {
  if (clock != nullptr) RunTo(*clock);
  // A command (bit 7 set) selects a register and sets its low four bits; a data byte
  // sets the high six bits of a tone period, or replaces an attenuation or the noise.
  const bool command = (value & 0x80) != 0;
  if (command) latchedRegister = (value >> 4) & 7;
  const int channel = latchedRegister >> 1;
  if (latchedRegister == kNoiseRegister) {
    WriteNoise(value & 0x07);
  } else if ((latchedRegister & 1) != 0) {
    attenuation[channel] = value & 0x0F;
  } else {
    const uint16_t old = period[channel];
    period[channel] = command ? static_cast<uint16_t>((old & 0x3F0) | (value & 0x0F))
                              : static_cast<uint16_t>((old & 0x00F) | ((value & 0x3F) << 4));
  }
  if (clock != nullptr) UpdateOutputs(*clock);
}

// Every write restarts the shift register, so the pattern starts over; the counter runs on.
void SoundGenerator::WriteNoise(uint8_t value) {
  noise = value;
  noiseBits.Restart((noise & kWhiteNoise) != 0);
}

void SoundGenerator::Reset() {
  if (clock != nullptr) RunTo(*clock);
  latchedRegister = 0;
  attenuation.fill(15);
  period.fill(0);
  noise = 0;
  noiseBits.Restart(false);
  if (clock != nullptr) UpdateOutputs(*clock);
}

void SoundGenerator::SetSteadyPeriod(uint16_t value) {
  if (clock != nullptr) RunTo(*clock);
  steadyPeriod = value;
  if (clock != nullptr) UpdateOutputs(*clock);
}

uint32_t SoundGenerator::NoisePeriod() const {
  const uint32_t rate = noise & kShiftRateBits;
  return rate == kShiftRateBits ? 2u * EffectivePeriod(2) : 32u << rate;
}

// Counters that are not heard flip and shift any number of times here, unheard; heard ones
// have no event inside `steps`.
void SoundGenerator::StepQuietly(uint32_t steps) {
  for (int ch = 0; ch < 3; ++ch) {
    Tone& tone = tones[ch];
    if (steps < tone.count) {
      tone.count = static_cast<uint16_t>(tone.count - steps);
      continue;
    }
    const uint32_t n = EffectivePeriod(ch);
    const uint32_t over = steps - tone.count;
    tone.high ^= static_cast<uint8_t>((1 + over / n) & 1);
    tone.count = static_cast<uint16_t>(n - over % n);
  }
  if (steps < noiseCount) {
    noiseCount -= steps;
    return;
  }
  const uint32_t n = NoisePeriod();
  const uint32_t over = steps - noiseCount;
  for (uint32_t shifts = 1 + over / n; shifts > 0; --shifts) noiseBits.Shift();
  noiseCount = n - over % n;
}

bool SoundGenerator::IsHeard(int channel) const {
  if (channelEnabled[channel] == 0 || attenuation[channel] == 15) return false;
  return channel == kNoiseChannel || !IsSteady(channel);
}

void SoundGenerator::RunTo(uint32_t now) {
  const std::optional<ChipTicks::Run> run = ticks.RunTo(now);
  if (!run) return;
  const auto [firstStep, steps] = *run;
  // Without an output nothing is heard: the counters only count, and the output is brought
  // up to date at the end.
  const bool sounding = out != nullptr && out->GetRate() != 0;
  uint32_t done = 0;
  while (done < steps) {
    uint32_t next = std::numeric_limits<uint32_t>::max();
    if (sounding) {
      if (IsHeard(kNoiseChannel)) next = noiseCount;
      for (int ch = 0; ch < 3; ++ch) {
        if (IsHeard(ch)) next = std::min<uint32_t>(next, tones[ch].count);
      }
    }
    if (next > steps - done) {
      StepQuietly(steps - done);
      break;
    }
    StepQuietly(next - 1);
    done += next;
    // The step that flips a tone or shifts the noise.
    for (int ch = 0; ch < 3; ++ch) {
      Tone& tone = tones[ch];
      if (--tone.count == 0) {
        tone.high ^= 1;
        tone.count = EffectivePeriod(ch);
      }
    }
    if (--noiseCount == 0) {
      noiseBits.Shift();
      noiseCount = NoisePeriod();
    }
    UpdateOutputs(firstStep + (done - 1) * kCyclesPerTick);
  }
  if (!sounding) UpdateOutputs(now);
}

int32_t SoundGenerator::ChannelLevel(int channel) const {
  if (channelEnabled[channel] == 0) return 0;
  const int32_t level = kAttenuationLevel[attenuation[channel]];
  if (channel == kNoiseChannel) return noiseBits.Output() != 0 ? level : 0;
  if (IsSteady(channel)) return level / 2;
  return tones[channel].high != 0 ? level : 0;
}

void SoundGenerator::UpdateOutputs(uint32_t cycle) {
  for (int ch = 0; ch < kChannels; ++ch) {
    const int32_t level = ChannelLevel(ch);
    if (level == sent[ch]) continue;
    if (out != nullptr) out->AddDelta(cycle, level - sent[ch]);
    sent[ch] = level;
  }
}

int64_t SoundGenerator::GetOutput() const {
  int64_t sum = 0;
  for (const int32_t level : sent) sum += level;
  return sum;
}

int SoundGenerator::IsChannelEnabled(int channel) const {
  return (channel >= 0 && channel < kChannels) ? channelEnabled[channel] : 0;
}

int SoundGenerator::SetChannelEnabled(int channel, int enabled) {
  if (channel < 0 || channel >= kChannels) return 0;
  if (clock != nullptr) RunTo(*clock);
  const int previous = channelEnabled[channel];
  channelEnabled[channel] = enabled;
  if (clock != nullptr) UpdateOutputs(*clock);
  return previous;
}
