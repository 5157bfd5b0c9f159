// The generator's voices: opening the output, building the five looping voices from the
// WAV images, playing with recovery from lost sample memory, and releasing them.
#include <cstring>

#include "resources/wav/wav_images.h"
#include "sound/sound_generator.h"

namespace {

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsId(const uint8_t* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

constexpr uint32_t kMinFormatBytes = 14;

}  // namespace

SoundGenerator::~SoundGenerator() {
  ReleaseVoices();
  // The output is the host's; the generator only drops its reference.
  outputDevice = nullptr;
}

void SoundGenerator::ReleaseVoices() {
  currentNoiseVoice = nullptr;
  for (auto& voice : toneVoices) voice.reset();
  for (auto& voice : noiseVoices) voice.reset();
}

int SoundGenerator::Open() {
  if (setupDone) return 1;
  Reset();
  if (outputDevice != nullptr) return 1;
  if (audioOutput == nullptr || audioOutput->Open() != 0) {
    // No sound device: run silently, without a message.
    setupDone = true;
    return 1;
  }
  outputDevice = audioOutput;
  if (CreateVoices() == 0) return 0;
  voicesReady = true;
  setupDone = true;
  return 1;
}

int SoundGenerator::CreateVoices() {
  for (auto& voice : toneVoices) {
    voice = CreateVoiceFromResource(*outputDevice, kToneResource);
    if (!voice) return 0;
  }
  noiseVoices[0] = CreateVoiceFromResource(*outputDevice, kNoiseResource0);
  noiseVoices[1] = CreateVoiceFromResource(*outputDevice, kNoiseResource1);
  if (!noiseVoices[0] || !noiseVoices[1]) return 0;
  currentNoiseVoice = noiseVoices[noiseSelector & 1].get();
  return 1;
}

std::unique_ptr<SoundVoice> SoundGenerator::CreateVoiceFromResource(AudioOutput& output,
                                                                    int number) {
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t formatSize = 0;
  if (!FindWaveResource(number, &format, &data, &size, &formatSize)) return nullptr;
  VoiceDescription description;
  description.bufferBytes = size;
  description.waveFormat = format;
  description.waveFormatBytes = formatSize;
  std::unique_ptr<SoundVoice> voice;
  if (output.CreateVoice(description, &voice) < 0 || !voice) return nullptr;
  if (FillVoice(voice.get(), data, size) == 0) return nullptr;
  return voice;
}

int SoundGenerator::FillVoice(SoundVoice* voice, const uint8_t* data, uint32_t count) {
  if (voice == nullptr || data == nullptr || count == 0) return 0;
  VoiceLock parts;
  if (voice->Lock(0, count, &parts) < 0) return 0;
  // Never copy more than was asked for, whatever lengths the output reports.
  uint32_t first = parts.part1 != nullptr ? parts.length1 : 0;
  if (first > count) first = count;
  if (first > 0) std::memcpy(parts.part1, data, first);
  uint32_t second = parts.part2 != nullptr ? parts.length2 : 0;
  if (second > count - first) second = count - first;
  if (second > 0) std::memcpy(parts.part2, data + first, second);
  voice->Unlock(parts);
  return 1;
}

int SoundGenerator::ReloadVoice(SoundVoice& voice, int number) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!FindWaveResource(number, nullptr, &data, &size)) return 0;
  if (voice.Restore() < 0) return 0;
  return FillVoice(&voice, data, size);
}

bool SoundGenerator::FindWaveResource(int number, const uint8_t** format, const uint8_t** data,
                                      uint32_t* size, uint32_t* formatSize) {
  size_t length = 0;
  const uint8_t* image = FindWavImage(number, &length);
  if (image == nullptr) {
    if (format != nullptr) *format = nullptr;
    if (data != nullptr) *data = nullptr;
    if (size != nullptr) *size = 0;
    if (formatSize != nullptr) *formatSize = 0;
    return false;
  }
  return ParseWave(image, length, format, data, size, formatSize);
}

bool SoundGenerator::ParseWave(const uint8_t* image, size_t length, const uint8_t** format,
                               const uint8_t** data, uint32_t* size, uint32_t* formatSize) {
  // A failed parse leaves no half-found chunk behind.
  const auto fail = [&] {
    if (format != nullptr) *format = nullptr;
    if (data != nullptr) *data = nullptr;
    if (size != nullptr) *size = 0;
    if (formatSize != nullptr) *formatSize = 0;
    return false;
  };
  fail();
  if (image == nullptr || length < 12) return false;
  if (!IsId(image, "RIFF") || !IsId(image + 8, "WAVE")) return false;

  // 64-bit offsets: sizes from the image may be anything up to 0xFFFFFFFF.
  const uint64_t end = 8 + static_cast<uint64_t>(Read32(image + 4));
  const bool wantsData = data != nullptr || size != nullptr;
  bool formatFound = false;
  bool dataFound = false;
  uint64_t chunk = 12;
  while (chunk < end) {
    if (chunk + 8 > length) return fail();
    const uint8_t* header = image + chunk;
    const uint32_t bodySize = Read32(header + 4);
    const uint64_t body = chunk + 8;
    if (body + bodySize > length) return fail();
    if (IsId(header, "fmt ") && format != nullptr && !formatFound) {
      if (bodySize < kMinFormatBytes) return fail();
      *format = image + body;
      if (formatSize != nullptr) *formatSize = bodySize;
      formatFound = true;
      if (!wantsData || dataFound) return true;
    } else if (IsId(header, "data") && wantsData && !dataFound) {
      if (data != nullptr) *data = image + body;
      if (size != nullptr) *size = bodySize;
      dataFound = true;
      if (format == nullptr || formatFound) return true;
    }
    // Odd bodies are followed by a pad byte.
    chunk = body + ((static_cast<uint64_t>(bodySize) + 1) & ~uint64_t{1});
  }
  return fail();
}

int32_t SoundGenerator::PlayVoice(int channel, int attempts) {
  if (!voicesReady) return 0;
  SoundVoice* voice = GetChannelVoice(channel);
  if (voice == nullptr) return 0;
  for (; attempts > 0; --attempts) {
    const int32_t played = voice->Play();
    if (played == 0) return 0;
    if (played != kVoiceBufferLost) return played;
    // ReloadVoice restores it a second time before the refill, which is harmless on a
    // voice whose memory is usable again.
    const int32_t restored = voice->Restore();
    if (restored != 0) return restored;
    // The noise resource follows the voice being refilled: after a reset the selector is 0
    // while the current noise voice may still be noise voice 1.
    const int number = channel < 3                     ? kToneResource
                       : voice == noiseVoices[1].get() ? kNoiseResource1
                                                       : kNoiseResource0;
    if (ReloadVoice(*voice, number) == 0) return kVoiceBufferLost;
    ApplyAttenuation(channel, attenuation[channel & 3]);
    if (channel < 3) ApplyPeriod(channel, period[channel]);
  }
  // Every attempt found the memory lost again: the voice stays silent, which is a failure.
  return kVoiceBufferLost;
}
