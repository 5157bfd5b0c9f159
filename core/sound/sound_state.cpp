// SPDX-License-Identifier: MIT
// The sound generator's part of the machine state: the registers and the latched register,
// and the counters where they stand (each tone's count and output, the noise's count and
// shift register, the place between two steps), so that the sound after a load continues
// sample for sample. What each channel puts out follows from them and the user's channel
// switches, which are settings, not state.
#include <string>

#include "core/bus/state_stream.h"
#include "core/sound/sound_generator.h"

namespace {

// The earlier layout's voices: at most this many.
constexpr uint8_t kMaxEarlierVoices = 16;

}  // namespace

void SoundGenerator::SaveState(StateWriter& state) const {
  state.Begin(kStateSection);
  state.U8(static_cast<uint8_t>(latchedRegister));
  state.Bytes(attenuation);
  for (const uint16_t value : period) state.U16(value);
  state.U8(noise);
  for (const Tone& tone : tones) {
    state.U16(tone.count);
    state.U8(tone.high);
  }
  state.U16(static_cast<uint16_t>(noiseCount));
  state.U32(noiseBits.Bits());
  state.U8(static_cast<uint8_t>(ticks.phase));
  state.End();
}

bool SoundGenerator::LoadState(StateReader& in, bool earlierLayout) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t latched = in.U8();
  std::array<uint8_t, kChannels> levels{};
  in.Bytes(levels);
  std::array<uint16_t, 3> periods{};
  for (uint16_t& value : periods) value = in.U16();
  const uint8_t noiseValue = in.U8();
  bool inRange = latched <= 7 && noiseValue <= 7;
  for (const uint8_t level : levels) inRange = inRange && level <= 15;
  for (const uint16_t value : periods) inRange = inRange && value <= 0x3FF;
  in.Check(inRange, "a register holds a value the chip cannot");

  std::array<Tone, 3> counters{};
  uint32_t noiseAt = 1;
  uint32_t bits = NoiseRegister::kReset;
  uint32_t phase = 0;
  if (earlierLayout) {
    // The voices' places and rates: read past them.
    const uint8_t count = in.U8();
    in.Check(count <= kMaxEarlierVoices, std::to_string(count) + " voices are more than it has");
    for (uint8_t i = 0; i < count && i < kMaxEarlierVoices; ++i) {
      in.U64();
      in.U32();
    }
  } else {
    bool counting = true;
    for (Tone& tone : counters) {
      tone.count = in.U16();
      tone.high = in.U8();
      counting = counting && tone.count >= 1 && tone.count <= 0x400 && tone.high <= 1;
    }
    noiseAt = in.U16();
    bits = in.U32();
    phase = in.U8();
    counting = counting && noiseAt >= 1 && noiseAt <= 2 * 0x400 && phase < kCyclesPerTick;
    in.Check(counting, "a counter is out of range");
    in.Check(NoiseRegister::IsValid(bits), "the noise register holds an impossible value");
  }
  if (!in.End() || !in.Applying()) return in.Ok();

  latchedRegister = latched;
  attenuation = levels;
  period = periods;
  noise = noiseValue;
  tones = counters;
  noiseCount = noiseAt;
  noiseBits.Set((noise & kWhiteNoise) != 0, bits);
  ticks.phase = phase;
  if (clock != nullptr) ticks.lastCycle = *clock;
  // What the channels put out, with nothing sent as a step (the output's section takes it
  // as its steps' total).
  for (int ch = 0; ch < kChannels; ++ch) sent[ch] = ChannelLevel(ch);
  return true;
}
