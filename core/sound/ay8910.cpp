// SPDX-License-Identifier: MIT
#include "core/sound/ay8910.h"

#include <algorithm>
#include <cmath>

#include "core/sound/band_limited_buffer.h"
#include "core/sound/sound_levels.h"

const std::array<int32_t, 16> Ay8910::kLevelUnits = [] {
  std::array<int32_t, 16> levels{};
  for (size_t v = 0; v < levels.size(); ++v) {
    levels[v] = static_cast<int32_t>(std::lround(kLevels[v] * sound_levels::kModuleChannel));
  }
  return levels;
}();

namespace {

constexpr uint8_t kNoiseCounter = 1 << 3;
constexpr uint8_t kEnvelopeCounter = 1 << 4;

// The 17-bit noise register `shifts` shifts on: each shift takes bit 0 XOR bit 3 in at bit
// 16. The next 14 of those bits are all in the register already, so it moves 14 shifts at
// a time (at the shortest period it shifts some 1,900 times a frame, heard or not).
uint32_t ShiftNoise(uint32_t bits, uint32_t shifts) {
  constexpr uint32_t kAtOnce = 14;
  for (; shifts >= kAtOnce; shifts -= kAtOnce) {
    const uint32_t feedback = (bits ^ bits >> 3) & ((1u << kAtOnce) - 1);
    bits = bits >> kAtOnce | feedback << (17 - kAtOnce);
  }
  for (; shifts > 0; --shifts) bits = bits >> 1 | ((bits ^ bits >> 3) & 1) << 16;
  return bits;
}

}  // namespace

Ay8910::Ay8910() = default;

void Ay8910::Connect(const uint32_t* cycleCounter, BandLimitedBuffer* output) {
  clock = cycleCounter;
  out = output;
  if (clock != nullptr) ticks.lastCycle = *clock;
}

uint8_t Ay8910::ReadPort(int port) {
  if (!present || (port & 0xFF) != kReadPort || !selected) return 0xFF;
  return registers[latch];
}

void Ay8910::WritePort(int port, uint8_t value) {
  if (!present) return;
  switch (port & 0xFF) {
    case kAddressPort:
      // Bits 4-7 must match the chip's mask-programmed address, 0000.
      selected = (value & 0xF0) == 0;
      latch = value & 0x0F;
      break;
    case kWritePort:
      if (!selected) return;
      if (clock != nullptr) RunTo(*clock);
      registers[latch] = value & kRegisterMask[latch];
      if (latch == 13) {
        envelopeElapsed = 0;
        envelopePosition = 0;
        envelopeHolding = false;
      }
      CatchUpPeriods();
      if (clock != nullptr) UpdateOutputs(*clock);
      break;
    default: break;
  }
}

void Ay8910::ClearCounters() {
  toneElapsed.fill(0);
  toneHigh = 0;
  noiseElapsed = 0;
  noiseShift = 1;
  envelopeElapsed = 0;
  envelopePosition = 16;
  envelopeHolding = true;
}

void Ay8910::Reset() {
  if (clock != nullptr) RunTo(*clock);
  registers.fill(0);
  latch = 0;
  selected = false;
  ClearCounters();
  if (clock != nullptr) UpdateOutputs(*clock);
}

void Ay8910::SetPresent(bool on) {
  if (!on) Reset();
  present = on;
}

void Ay8910::SetSteadyPeriod(uint16_t value) {
  if (clock != nullptr) RunTo(*clock);
  steadyPeriod = value;
  if (clock != nullptr) UpdateOutputs(*clock);
}

int Ay8910::SetTonesEnabled(int enabled) {
  if (clock != nullptr) RunTo(*clock);
  const int previous = tonesEnabled;
  tonesEnabled = enabled != 0 ? 1 : 0;
  Refresh();
  return previous;
}

int Ay8910::SetNoiseEnabled(int enabled) {
  if (clock != nullptr) RunTo(*clock);
  const int previous = noiseEnabled;
  noiseEnabled = enabled != 0 ? 1 : 0;
  Refresh();
  return previous;
}

void Ay8910::Refresh() {
  if (clock != nullptr) UpdateOutputs(*clock);
}

uint32_t Ay8910::TonePeriod(int ch) const {
  const uint32_t period = registers[2 * ch] | (registers[2 * ch + 1] & 0x0F) << 8;
  return std::max<uint32_t>(period, 1);
}

uint32_t Ay8910::NoisePeriod() const {
  return 2 * std::max<uint32_t>(registers[6] & 0x1F, 1);
}

uint32_t Ay8910::EnvelopePeriod() const {
  return 2 * std::max<uint32_t>(registers[11] | registers[12] << 8, 1);
}

// Shape bits: 8 continue, 4 attack (count up), 2 alternate, 1 hold. The first cycle runs
// the attack's way; then a shape without continue sits at 0, one with hold stays at the
// end the alternate bit points to, and the others repeat, turning round each cycle when
// they alternate.
int Ay8910::EnvelopeStep() const {
  const uint8_t shape = registers[13];
  const bool attack = (shape & 4) != 0;
  const int step = envelopePosition & 15;
  if (envelopePosition < 16) return attack ? step : 15 - step;
  if ((shape & 8) == 0) return 0;
  const bool alternate = (shape & 2) != 0;
  if ((shape & 1) != 0) return attack != alternate ? 15 : 0;
  const bool up = attack != (alternate && ((envelopePosition >> 4) & 1) != 0);
  return up ? step : 15 - step;
}

void Ay8910::AdvanceEnvelope(uint32_t steps) {
  if (envelopeHolding || steps == 0) return;
  const uint8_t shape = registers[13];
  const uint32_t position = envelopePosition + steps;
  if (position < 16) {
    envelopePosition = static_cast<uint8_t>(position);
  } else if ((shape & 8) == 0 || (shape & 1) != 0) {
    envelopeHolding = true;
    envelopePosition = 16;
  } else {
    // Keeps the cycle's parity.
    envelopePosition = static_cast<uint8_t>(16 + (position - 16) % 32);
  }
}

uint8_t Ay8910::HeardCounters() const {
  uint8_t heard = 0;
  for (int ch = 0; ch < 3; ++ch) {
    const bool audible = (registers[8 + ch] & 0x1F) != 0;
    if (!audible) continue;
    if (ToneOn(ch) && !IsSteady(ch)) heard |= uint8_t(1 << ch);
    if (NoiseOn(ch)) heard |= kNoiseCounter;
    if (UsesEnvelope(ch)) heard |= kEnvelopeCounter;
  }
  if (envelopeHolding) heard &= static_cast<uint8_t>(~kEnvelopeCounter);
  return heard;
}

// Unheard counters count on all the same, so that they are where the chip's would be once
// heard again. Heard ones have no event inside `steps`.
void Ay8910::StepQuietly(uint32_t steps, uint8_t heard) {
  if (steps == 0) return;
  for (int ch = 0; ch < 3; ++ch) {
    const uint32_t period = TonePeriod(ch);
    const uint32_t elapsed = toneElapsed[ch] + steps;
    if ((heard >> ch & 1) != 0 || elapsed < period) {
      toneElapsed[ch] = static_cast<uint16_t>(elapsed);
      continue;
    }
    toneHigh ^= static_cast<uint8_t>(((elapsed / period) & 1) << ch);
    toneElapsed[ch] = static_cast<uint16_t>(elapsed % period);
  }
  {
    const uint32_t period = NoisePeriod();
    const uint32_t elapsed = noiseElapsed + steps;
    noiseShift = ShiftNoise(noiseShift, elapsed / period);
    noiseElapsed = static_cast<uint16_t>(elapsed % period);
  }
  if (!envelopeHolding) {
    const uint32_t period = EnvelopePeriod();
    const uint32_t elapsed = envelopeElapsed + steps;
    AdvanceEnvelope(elapsed / period);
    envelopeElapsed = envelopeHolding ? 0 : elapsed % period;
  }
}

void Ay8910::CatchUpPeriods() {
  for (int ch = 0; ch < 3; ++ch) {
    if (toneElapsed[ch] >= TonePeriod(ch)) {
      toneElapsed[ch] = 0;
      toneHigh ^= static_cast<uint8_t>(1 << ch);
    }
  }
  if (noiseElapsed >= NoisePeriod()) {
    noiseElapsed = 0;
    noiseShift = ShiftNoise(noiseShift, 1);
  }
  if (!envelopeHolding && envelopeElapsed >= EnvelopePeriod()) {
    envelopeElapsed = 0;
    AdvanceEnvelope(1);
  }
}

void Ay8910::RunTo(uint32_t now) {
  const std::optional<ChipTicks::Run> run = ticks.RunTo(now);
  if (!run) return;
  const auto [firstStep, steps] = *run;
  // Without an output nothing is heard: the counters only count, and the output is brought
  // up to date at the end.
  const bool sounding = out != nullptr && out->GetRate() != 0;
  uint32_t done = 0;
  while (done < steps) {
    const uint8_t heard = sounding ? HeardCounters() : 0;
    uint32_t next = steps - done + 1;
    for (int ch = 0; ch < 3; ++ch) {
      if ((heard >> ch & 1) != 0) next = std::min<uint32_t>(next, TonePeriod(ch) - toneElapsed[ch]);
    }
    if ((heard & kNoiseCounter) != 0) next = std::min<uint32_t>(next, NoisePeriod() - noiseElapsed);
    if ((heard & kEnvelopeCounter) != 0) {
      next = std::min<uint32_t>(next, EnvelopePeriod() - envelopeElapsed);
    }
    if (next > steps - done) {
      StepQuietly(steps - done, heard);
      break;
    }
    // Up to the step before the event, then the event's step, which CatchUpPeriods takes.
    StepQuietly(next - 1, heard);
    for (uint16_t& e : toneElapsed) ++e;
    ++noiseElapsed;
    if (!envelopeHolding) ++envelopeElapsed;
    CatchUpPeriods();
    done += next;
    UpdateOutputs(firstStep + (done - 1) * kCyclesPerTick);
  }
  if (!sounding) UpdateOutputs(now);
}

int32_t Ay8910::ChannelLevel(int ch) const {
  const bool tone = ToneOn(ch);
  const bool noiseTaken = NoiseOn(ch);
  if ((tone || !noiseTaken) && tonesEnabled == 0) return 0;
  if (noiseTaken && noiseEnabled == 0) return 0;
  if (noiseTaken && (noiseShift & 1) == 0) return 0;
  const int32_t level = kLevelUnits[UsesEnvelope(ch) ? EnvelopeStep() : registers[8 + ch] & 15];
  if (!tone) return level;
  if (IsSteady(ch)) return level / 2;
  return (toneHigh >> ch & 1) != 0 ? level : 0;
}

void Ay8910::UpdateOutputs(uint32_t cycle) {
  for (int ch = 0; ch < 3; ++ch) {
    const int32_t level = ChannelLevel(ch);
    if (level == sent[ch]) continue;
    if (out != nullptr) out->AddDelta(cycle, level - sent[ch]);
    sent[ch] = level;
  }
}

int64_t Ay8910::GetOutput() const {
  return int64_t{sent[0]} + sent[1] + sent[2];
}
