// The sound generator's part of the machine state: the registers and the latched register,
// and the phase and rate of each voice, so that the sound after a load continues sample for
// sample. Which voice each channel plays follows from the registers. The host's switches
// (sound on, the volume level, the channels enabled) are settings, not state.
#include "core/bus/state_stream.h"
#include "core/sound/sound_generator.h"

namespace {

constexpr uint8_t kMaxVoices = 16;

}  // namespace

// Fixed arrays rather than lists: a state is saved into a front end's buffer on every frame
// of its run-ahead, with nothing allocated.
size_t SoundGenerator::AllVoices(std::array<SoundVoice*, kVoiceCount>& out) const {
  if (!voicesReady) return 0;
  size_t count = 0;
  for (const auto* group : {&toneVoices, &levelVoices}) {
    for (const auto& voice : *group) out[count++] = voice.get();
  }
  for (const auto& voice : noiseVoices) out[count++] = voice.get();
  return count;
}

void SoundGenerator::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  out.U8(static_cast<uint8_t>(latchedRegister));
  out.Bytes(attenuation);
  for (const uint16_t value : period) out.U16(value);
  out.U8(noise);
  // Voices that cannot tell their play state are left out as a whole.
  std::array<SoundVoice*, kVoiceCount> all{};
  size_t count = AllVoices(all);
  std::array<VoicePlayState, kVoiceCount> voices{};
  for (size_t i = 0; i < count; ++i) {
    if (all[i] == nullptr || all[i]->GetPlayState(&voices[i]) < 0) {
      count = 0;
      break;
    }
  }
  out.U8(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    out.U64(voices[i].position);
    out.U32(voices[i].rate);
  }
  out.End();
}

bool SoundGenerator::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t latched = in.U8();
  std::array<uint8_t, kChannels> levels{};
  in.Bytes(levels);
  std::array<uint16_t, 3> periods{};
  for (uint16_t& value : periods) value = in.U16();
  const uint8_t noiseValue = in.U8();
  const uint8_t count = in.U8();
  in.Check(count <= kMaxVoices, std::to_string(count) + " voices are more than it has");
  std::array<VoicePlayState, kMaxVoices> voices{};
  for (uint8_t i = 0; i < count && i < kMaxVoices; ++i) {
    voices[i].position = in.U64();
    voices[i].rate = in.U32();
    in.Check(voices[i].rate >= kVoiceRateMin && voices[i].rate <= kVoiceRateMax,
             "a voice's rate of " + std::to_string(voices[i].rate) + " samples/s is out of range");
  }
  bool inRange = latched <= 7 && noiseValue <= 7;
  for (const uint8_t level : levels) inRange = inRange && level <= 15;
  for (const uint16_t value : periods) inRange = inRange && value <= 0x3FF;
  in.Check(inRange, "a register holds a value the chip cannot");
  if (!in.End() || !in.Applying()) return in.Ok();

  if (voicesReady) StopAllChannels();
  latchedRegister = latched;
  attenuation = levels;
  period = periods;
  noise = noiseValue;
  if (!voicesReady) return true;
  PointVoices();
  if (soundOn) StartEnabledChannels();
  // A state saved without voices (or with other ones) leaves them where they are.
  std::array<SoundVoice*, kVoiceCount> all{};
  if (count == AllVoices(all)) {
    for (uint8_t i = 0; i < count; ++i) all[i]->SetPlayState(voices[i]);
  }
  return true;
}
