#include "core/sound/ay8910_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTicksPerSecond = Ay8910Synth::kClock / 8;
constexpr double kHighPassHz = 5.0;
// Below this the high-pass's tail is under a 16-bit step even at the loudest gain.
constexpr float kQuiet = 1e-7f;

}  // namespace

void Ay8910Synth::SetRegister(int index, uint8_t value) {
  if (index < 0 || index >= kSoundRegisters) return;
  shared[index].store(value, std::memory_order_relaxed);
  if (index == 13) envelopeRestarts.fetch_add(1, std::memory_order_release);
}

void Ay8910Synth::ResetChip() {
  for (auto& r : shared) r.store(0, std::memory_order_relaxed);
  chipResets.fetch_add(1, std::memory_order_release);
}

void Ay8910Synth::SetVolumeLevel(int level) {
  volumeLevel.store(std::clamp(level, 0, kMaxVolumeLevel), std::memory_order_relaxed);
}

void Ay8910Synth::ClearState() {
  toneElapsed.fill(0);
  toneHigh = 0;
  noiseElapsed = 0;
  noiseShift = 1;
  envelopeElapsed = 0;
  envelopePosition = 16;
  envelopeHolding = true;
}

void Ay8910Synth::RestartEnvelope() {
  envelopeElapsed = 0;
  envelopePosition = 0;
  envelopeHolding = false;
}

// Shape bits: 8 continue, 4 attack (count up), 2 alternate, 1 hold. The first cycle runs
// the attack's way; then a shape without continue sits at 0, one with hold stays at the
// end the alternate bit points to, and the others repeat, turning round each cycle when
// they alternate.
int Ay8910Synth::EnvelopeStep() const {
  const uint8_t shape = regs[13];
  const bool attack = (shape & 4) != 0;
  const int step = static_cast<int>(envelopePosition & 15);
  if (envelopePosition < 16) return attack ? step : 15 - step;
  if ((shape & 8) == 0) return 0;
  const bool alternate = (shape & 2) != 0;
  if ((shape & 1) != 0) return attack != alternate ? 15 : 0;
  const bool up = attack != (alternate && ((envelopePosition >> 4) & 1) != 0);
  return up ? step : 15 - step;
}

void Ay8910Synth::AdvanceEnvelope() {
  ++envelopePosition;
  if (envelopePosition >= 16) {
    const uint8_t shape = regs[13];
    if ((shape & 8) == 0 || (shape & 1) != 0) {
      envelopeHolding = true;
      envelopePosition = 16;
    } else if (envelopePosition >= 48) {
      envelopePosition -= 32;  // keeps the cycle's parity
    }
  }
  envelopeAmplitude = kLevels[EnvelopeStep()] * kStep15PeakToPeak;
}

void Ay8910Synth::UpdateAmplitudes() {
  std::array<float, 3> fixed{};
  std::array<float, 3> weight{};
  for (int ch = 0; ch < 3; ++ch) {
    // A tone above half the sample rate is heard as its mean: half the level.
    weight[ch] = (toneSteady >> ch & 1) != 0 ? 0.5f : 1.0f;
    if ((envelopeChannels >> ch & 1) == 0) {
      fixed[ch] = weight[ch] * kLevels[regs[8 + ch] & 15] * kStep15PeakToPeak;
    }
  }
  for (int mask = 0; mask < 8; ++mask) {
    fixedSum[mask] = 0;
    envelopeWeight[mask] = 0;
    for (int ch = 0; ch < 3; ++ch) {
      if ((mask >> ch & 1) == 0) continue;
      fixedSum[mask] += fixed[ch];
      if ((envelopeChannels >> ch & 1) != 0) envelopeWeight[mask] += weight[ch];
    }
  }
  envelopeAmplitude = kLevels[EnvelopeStep()] * kStep15PeakToPeak;
}

void Ay8910Synth::TakeRegisters() {
  for (int i = 0; i < kSoundRegisters; ++i) regs[i] = shared[i].load(std::memory_order_relaxed);
  for (int ch = 0; ch < 3; ++ch) {
    const int period = regs[2 * ch] | (regs[2 * ch + 1] & 0x0F) << 8;
    tonePeriod[ch] = std::max(period, 1) * kTick;
  }
  noisePeriod = 2 * std::max(regs[6] & 0x1F, 1) * kTick;
  envelopePeriod = 2 * std::max(regs[11] | regs[12] << 8, 1) * kTick;
  toneSteady = 0;
  for (int ch = 0; ch < 3; ++ch) {
    if (tonePeriod[ch] < samplePeriod && (regs[7] >> ch & 1) == 0) toneSteady |= 1 << ch;
  }
  toneOff = (regs[7] | toneSteady) & 7;
  noiseOff = regs[7] >> 3 & 7;
  envelopeChannels = 0;
  uint8_t heard = 0;
  for (int ch = 0; ch < 3; ++ch) {
    if ((regs[8 + ch] & 0x10) != 0) envelopeChannels |= 1 << ch;
    if ((regs[8 + ch] & 0x1F) != 0) heard |= 1 << ch;
  }
  // Counters whose events cannot change the output stand still (a tone that is switched
  // off or silent only loses its phase); the envelope runs until it holds.
  toneCounting = heard & ~toneOff & 7;
  noiseCounting = (heard & ~noiseOff & 7) != 0;
  audible = heard != 0;
  UpdateAmplitudes();
}

float Ay8910Synth::NextSample() {
  int64_t remaining = samplePeriod;
  float sum = 0;
  for (;;) {
    int64_t span = remaining;
    for (int ch = 0; ch < 3; ++ch) {
      if ((toneCounting >> ch & 1) != 0) span = std::min(span, tonePeriod[ch] - toneElapsed[ch]);
    }
    if (noiseCounting) span = std::min(span, noisePeriod - noiseElapsed);
    if (!envelopeHolding) span = std::min(span, envelopePeriod - envelopeElapsed);
    span = std::max<int64_t>(span, 0);  // a counter past a shortened period flips at once

    const int noiseGate = (noiseShift & 1) != 0 ? 7 : noiseOff;
    const int gates = (toneHigh | toneOff) & noiseGate;
    const float output = fixedSum[gates & ~envelopeChannels] +
                         envelopeWeight[gates & envelopeChannels] * envelopeAmplitude;
    sum += output * static_cast<float>(span);
    remaining -= span;

    for (int ch = 0; ch < 3; ++ch) {
      if ((toneCounting >> ch & 1) == 0) continue;
      toneElapsed[ch] += span;
      if (toneElapsed[ch] >= tonePeriod[ch]) {
        toneElapsed[ch] = 0;
        toneHigh ^= 1 << ch;
      }
    }
    if (noiseCounting) {
      noiseElapsed += span;
      if (noiseElapsed >= noisePeriod) {
        noiseElapsed = 0;
        // 17-bit shift register fed back from bits 0 and 3; bit 0 is the output.
        const uint32_t feedback = (noiseShift ^ noiseShift >> 3) & 1;
        noiseShift = noiseShift >> 1 | feedback << 16;
      }
    }
    if (!envelopeHolding) {
      envelopeElapsed += span;
      if (envelopeElapsed >= envelopePeriod) {
        envelopeElapsed = 0;
        AdvanceEnvelope();
      }
    }
    if (remaining <= 0) break;
  }
  return sum * inverseSamplePeriod;
}

void Ay8910Synth::Mix(float* mix, size_t frames, int sampleRate) {
  if (!soundOn.load(std::memory_order_relaxed) || sampleRate <= 0) return;
  const uint32_t resets = chipResets.load(std::memory_order_acquire);
  // A reset and a restart seen in one chunk are taken in that order: an R13 write after a
  // reset is the likely one.
  if (resets != seenResets) {
    seenResets = resets;
    ClearState();
  }
  const uint32_t restarts = envelopeRestarts.load(std::memory_order_acquire);
  if (restarts != seenRestarts) {
    seenRestarts = restarts;
    RestartEnvelope();
  }
  if (sampleRate != rate) {
    rate = sampleRate;
    samplePeriod = std::llround(kTicksPerSecond * static_cast<double>(kTick) / rate);
    inverseSamplePeriod = 1.0f / static_cast<float>(samplePeriod);
    highPassPole = static_cast<float>(std::exp(-2 * std::numbers::pi * kHighPassHz / rate));
  }
  TakeRegisters();
  const int level = volumeLevel.load(std::memory_order_relaxed);
  if (level != gainLevel) {
    gainLevel = level;
    gain = static_cast<float>(std::pow(10.0, -level / 20.0));
  }

  // Silent and settled: nothing to add, nothing that moves.
  if (!audible && envelopeHolding && std::abs(highPassOut) < kQuiet && highPassIn == 0) return;
  for (size_t i = 0; i < frames; ++i) {
    const float in = audible || !envelopeHolding ? NextSample() : 0.0f;
    highPassOut = in - highPassIn + highPassPole * highPassOut;
    highPassIn = in;
    mix[i] += gain * highPassOut;
  }
}
