// The AY-3-8910's sound, synthesised sample by sample as a stream of the audio output.
//
// The chip's time base is its clock / 8 (223,722 ticks per second): a tone's output flips
// every `period` ticks (1,789,772.5 / (16 x period) Hz), the noise shift register steps
// every 2 x `period` ticks and the envelope every 2 x `period` ticks (16 steps a cycle);
// a period of 0 counts as 1. Each output sample is the mean of the chip's output over the
// sample's span of ticks (events inside it split the span), which damps what high pitches
// fold back; a tone above half the sample rate is heard as its mean, a steady half level.
// The three channels add linearly; the sum passes a 5 Hz high-pass, as the console's
// AC-coupled output does, since the chip's output never goes below zero.
//
// Threads: SetRegister and ResetChip come from the thread that owns the machine, the
// switch and the level from any thread; all of them only store atomics. Mix runs on the
// rendering thread, which reads them at the start of every chunk and alone owns the
// synthesis state. Neither side waits for the other. Writes between two chunks take effect
// together at the next one (a volume written many times within a chunk, as programs that
// play samples do, is heard at its last value only).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/sound/audio_output.h"

class StateReader;
class StateWriter;

class Ay8910Synth : public MixerStream {
 public:
  static constexpr double kClock = 1'789'772.5;
  static constexpr int kSoundRegisters = 14;  // R0-R13; R14/R15 are the I/O ports
  static constexpr int kMaxVolumeLevel = 28;
  // Output of one channel per volume step, relative to step 15: the chip's logarithmic
  // steps as MAME's model of the chip plays them (measured from its recordings).
  static constexpr std::array<float, 16> kLevels = {
      0.0f,     0.01351f, 0.01758f, 0.02294f, 0.03127f, 0.04348f, 0.05846f, 0.09510f,
      0.11748f, 0.19241f, 0.26623f, 0.35374f, 0.47252f, 0.59870f, 0.79241f, 1.0f};
  // A console tone channel at attenuation 0 swings 2 x 115/128 of full scale (its
  // square-wave voice). MAME's model of this chip swings 0.5 of full scale on a channel at
  // step 15, its console chip 0.25 on a tone channel; mixed at the same gain, the module's
  // channel swings twice as far.
  static constexpr float kConsoleTonePeakToPeak = 2.0f * 115.0f / 128.0f;
  static constexpr float kStep15PeakToPeak = 2.0f * kConsoleTonePeakToPeak;

  // Emulation side. R0-R13, values already masked; a write to R13 restarts the envelope.
  void SetRegister(int index, uint8_t value);
  // All registers 0, the envelope finished, the noise register at its start value.
  void ResetChip();
  // Off: the stream adds nothing and stands still. Off at construction.
  void SetSoundOn(bool on) { soundOn.store(on, std::memory_order_relaxed); }
  // Master reduction in 1 dB steps, clamped to 0-28, as the console's generator.
  void SetVolumeLevel(int level);
  bool IsSoundOn() const { return soundOn.load(std::memory_order_relaxed); }

  // Rendering side.
  void Mix(float* mix, size_t frames, int sampleRate) override;

  // The synthesis's counters, and the reset and envelope restart not yet taken, in the
  // machine state (ay8910_state.cpp); while the output does not mix (StreamLink). Loading
  // takes the registers from `registers`, the chip's.
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in, const std::array<uint8_t, 16>& registers);

 private:
  static constexpr int kFractionBits = 20;  // of the tick counters
  static constexpr int64_t kTick = int64_t{1} << kFractionBits;

  void TakeRegisters();
  void RestartEnvelope();
  void ClearState();
  float NextSample();
  int EnvelopeStep() const;
  void AdvanceEnvelope();
  void UpdateAmplitudes();

  // Shared: written by the emulation side, read by the rendering side.
  std::array<std::atomic<uint8_t>, kSoundRegisters> shared{};
  std::atomic<uint32_t> envelopeRestarts{0};
  std::atomic<uint32_t> chipResets{0};
  std::atomic<bool> soundOn{false};
  std::atomic<int> volumeLevel{0};

  // Rendering side only.
  uint32_t seenRestarts = 0;
  uint32_t seenResets = 0;
  int rate = 0;
  int64_t samplePeriod = 0;  // ticks per output sample, fixed point
  float inverseSamplePeriod = 0;
  float highPassPole = 0;
  int gainLevel = -1;
  float gain = 0;

  std::array<uint8_t, kSoundRegisters> regs{};
  std::array<int64_t, 3> tonePeriod{};
  std::array<int64_t, 3> toneElapsed{};
  uint8_t toneHigh = 0;      // bit per channel
  uint8_t toneCounting = 0;  // channels whose flips can be heard
  uint8_t toneOff = 0;       // mixer bits 0-2, and the steady tones
  uint8_t toneSteady = 0;    // tones switched on, above half the sample rate
  uint8_t noiseOff = 0;      // mixer bits 3-5
  uint8_t envelopeChannels = 0;
  bool noiseCounting = false;
  int64_t noisePeriod = 0;
  int64_t noiseElapsed = 0;
  uint32_t noiseShift = 1;
  int64_t envelopePeriod = 0;
  int64_t envelopeElapsed = 0;
  uint32_t envelopePosition = 16;  // steps since the restart; 16+ after the first cycle
  bool envelopeHolding = true;
  // For each mask of open gates: the output of the fixed-volume channels, and how many
  // envelope levels the envelope channels add.
  std::array<float, 8> fixedSum{};
  std::array<float, 8> envelopeWeight{};
  float envelopeAmplitude = 0;
  bool audible = false;
  float highPassIn = 0;
  float highPassOut = 0;
};
