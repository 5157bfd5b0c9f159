// The sound generator's part of the machine state: the registers, the pending half of a
// period write and the noise control, and the phase and rate of each voice, so that the
// sound after a load continues sample for sample. The host's switches (sound on, the
// volume level, the channels enabled) are settings, not state.
#include "machine/state_stream.h"
#include "sound/sound_generator.h"

namespace {

constexpr uint8_t kMaxVoices = 8;

}  // namespace

void SoundGenerator::SaveState(StateWriter& out) const {
  out.Begin("PSG ");
  out.U8(pending);
  out.U8(pendingChannel);
  out.U8(latchedByte);
  out.Bytes(attenuation);
  for (const uint16_t value : period) out.U16(value);
  out.U8(noiseSelector);
  out.U8(noiseChangeKey);
  // Voices that cannot tell their play state are left out as a whole.
  std::array<VoicePlayState, 5> voices{};
  uint8_t count = 0;
  if (voicesReady) {
    const SoundVoice* all[] = {toneVoices[0].get(), toneVoices[1].get(), toneVoices[2].get(),
                               noiseVoices[0].get(), noiseVoices[1].get()};
    for (const SoundVoice* voice : all) {
      if (voice == nullptr || voice->GetPlayState(&voices[count]) < 0) break;
      ++count;
    }
    if (count != voices.size()) count = 0;
  }
  out.U8(count);
  for (uint8_t i = 0; i < count; ++i) {
    out.U64(voices[i].position);
    out.U32(voices[i].rate);
  }
  out.End();
}

bool SoundGenerator::LoadState(StateReader& in) {
  if (!in.Begin("PSG ", "the sound generator's state")) return false;
  const uint8_t pendingByte = in.U8();
  const uint8_t channel = in.U8();
  const uint8_t latched = in.U8();
  std::array<uint8_t, kChannels> levels{};
  in.Bytes(levels);
  std::array<uint16_t, 3> periods{};
  for (uint16_t& value : periods) value = in.U16();
  const uint8_t selector = in.U8();
  const uint8_t key = in.U8();
  const uint8_t count = in.U8();
  in.Check(count <= kMaxVoices, std::to_string(count) + " voices are more than it has");
  std::array<VoicePlayState, kMaxVoices> voices{};
  for (uint8_t i = 0; i < count && i < kMaxVoices; ++i) {
    voices[i].position = in.U64();
    voices[i].rate = in.U32();
    in.Check(voices[i].rate >= kVoiceRateMin && voices[i].rate <= kVoiceRateMax,
             "a voice's rate of " + std::to_string(voices[i].rate) + " samples/s is out of range");
  }
  in.Check(pendingByte <= 1 && channel <= 2, "the pending period write is out of range");
  bool inRange = selector <= 1 && (key == 0 || key == 2);
  for (const uint8_t level : levels) inRange = inRange && level <= 15;
  for (const uint16_t value : periods) inRange = inRange && value <= 0x3FF;
  in.Check(inRange, "a register holds a value the chip cannot");
  if (!in.End() || !in.Applying()) return in.Ok();

  if (voicesReady) StopAllChannels();
  pending = pendingByte;
  pendingChannel = channel;
  latchedByte = latched;
  attenuation = levels;
  period = periods;
  noiseSelector = selector;
  noiseChangeKey = key;
  if (!voicesReady) return true;
  currentNoiseVoice = noiseVoices[noiseSelector].get();
  if (soundOn) StartEnabledChannels();
  // A state saved without voices (or with other ones) leaves them where they are.
  SoundVoice* all[] = {toneVoices[0].get(), toneVoices[1].get(), toneVoices[2].get(),
                       noiseVoices[0].get(), noiseVoices[1].get()};
  if (count == std::size(all)) {
    for (uint8_t i = 0; i < count; ++i) all[i]->SetPlayState(voices[i]);
  }
  return true;
}
