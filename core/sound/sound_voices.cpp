// The generator's voices: opening the output, building the eight looping voices (the
// square wave from its WAV image, the noise and level voices from code), playing with
// recovery from lost sample memory, and releasing them.
#include <array>
#include <cstring>
#include <vector>

#include "core/sound/noise_register.h"
#include "core/sound/sound_generator.h"
#include "core/sound/wav/wav_images.h"

namespace {

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsId(const uint8_t* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

constexpr uint32_t kMinFormatBytes = 14;

// The square wave's two levels (128 +- 115 of 8 bits) in 16 bits.
constexpr int16_t kHigh = 115 * 256;

// 16-bit mono samples with their format body.
struct BuiltVoice {
  std::array<uint8_t, 16> format{};
  std::vector<uint8_t> data;

  BuiltVoice(uint32_t rate, const std::vector<int16_t>& samples) {
    const auto put = [this](size_t at, uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) format[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, 1, 2);  // PCM
    put(2, 1, 2);  // mono
    put(4, rate, 4);
    put(8, rate * 2, 4);
    put(12, 2, 2);
    put(14, 16, 2);
    for (int16_t sample : samples) {
      const auto bits = static_cast<uint16_t>(sample);
      data.push_back(static_cast<uint8_t>(bits));
      data.push_back(static_cast<uint8_t>(bits >> 8));
    }
  }

  SoundGenerator::VoiceSource Source() const {
    return {format.data(), static_cast<uint32_t>(format.size()), data.data(),
            static_cast<uint32_t>(data.size())};
  }
};

// One loop of the register's output from a restart, less its first two shifts: the two
// low bits start clear and delay the output, which otherwise repeats with the register's
// period. A restart thus plays the register's pattern two shifts early, with no bit that
// the pattern lacks. White noise takes the square wave's levels; the periodic pulse is
// raised above a slightly negative floor so that the voice has no DC, scaled to fit 16
// bits.
BuiltVoice BuildNoise(bool white) {
  NoiseRegister bits(white);
  const uint32_t length = white ? NoiseRegister::kWhiteLength : NoiseRegister::kPeriodicLength;
  for (uint32_t i = 0; i < length + 2; ++i) bits.Shift();
  const int16_t on = white ? kHigh : 32760;
  const int16_t off = white ? -kHigh : -32760 / 14;
  std::vector<int16_t> samples;
  samples.reserve(length * SoundGenerator::kSamplesPerShift);
  for (uint32_t i = 0; i < length; ++i) {
    samples.insert(samples.end(), SoundGenerator::kSamplesPerShift, bits.Output() ? on : off);
    bits.Shift();
  }
  return BuiltVoice(SoundGenerator::NoiseRate(white ? SoundGenerator::kWhiteNoise : 0, 0), samples);
}

}  // namespace

SoundGenerator::~SoundGenerator() {
  ReleaseVoices();
  // The output is the host's; the generator only drops its reference.
  outputDevice = nullptr;
}

void SoundGenerator::ReleaseVoices() {
  channelVoice.fill(nullptr);
  for (auto& voice : toneVoices) voice.reset();
  for (auto& voice : levelVoices) voice.reset();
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
  VoiceSource tone;
  if (!ToneSource(&tone)) return 0;
  for (auto& voice : toneVoices) {
    voice = CreateVoiceFrom(*outputDevice, tone);
    if (!voice) return 0;
  }
  for (auto& voice : levelVoices) {
    voice = CreateVoiceFrom(*outputDevice, LevelSource());
    if (!voice) return 0;
  }
  noiseVoices[0] = CreateVoiceFrom(*outputDevice, NoiseSource(false));
  noiseVoices[1] = CreateVoiceFrom(*outputDevice, NoiseSource(true));
  if (!noiseVoices[0] || !noiseVoices[1]) return 0;
  PointVoices();
  return 1;
}

std::unique_ptr<SoundVoice> SoundGenerator::CreateVoiceFrom(AudioOutput& output,
                                                            const VoiceSource& source) {
  VoiceDescription description;
  description.bufferBytes = source.bytes;
  description.waveFormat = source.format;
  description.waveFormatBytes = source.formatBytes;
  std::unique_ptr<SoundVoice> voice;
  if (output.CreateVoice(description, &voice) < 0 || !voice) return nullptr;
  if (FillVoice(voice.get(), source.data, source.bytes) == 0) return nullptr;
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

int SoundGenerator::ReloadVoice(SoundVoice& voice, const VoiceSource& source) {
  if (voice.Restore() < 0) return 0;
  return FillVoice(&voice, source.data, source.bytes);
}

bool SoundGenerator::ToneSource(VoiceSource* source) {
  *source = VoiceSource{};
  return FindWaveResource(kToneResource, &source->format, &source->data, &source->bytes,
                          &source->formatBytes);
}

SoundGenerator::VoiceSource SoundGenerator::NoiseSource(bool white) {
  static const BuiltVoice periodicVoice = BuildNoise(false);
  static const BuiltVoice whiteVoice = BuildNoise(true);
  return (white ? whiteVoice : periodicVoice).Source();
}

// One frame at the square wave's high level: a tone far above hearing, as an output stage
// averages it, relative to silence.
SoundGenerator::VoiceSource SoundGenerator::LevelSource() {
  static const BuiltVoice levelVoice(11025, {kHigh});
  return levelVoice.Source();
}

bool SoundGenerator::SourceOf(const SoundVoice* voice, VoiceSource* source) const {
  for (int channel = 0; channel < 3; ++channel) {
    if (voice == toneVoices[channel].get()) return ToneSource(source);
    if (voice == levelVoices[channel].get()) {
      *source = LevelSource();
      return true;
    }
  }
  *source = NoiseSource(voice == noiseVoices[1].get());
  return true;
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
    VoiceSource source;
    if (!SourceOf(voice, &source) || ReloadVoice(*voice, source) == 0) return kVoiceBufferLost;
    ApplyAttenuation(channel, attenuation[channel & 3]);
    if (channel < 3) {
      ApplyPeriod(channel, period[channel]);
    } else {
      voice->SetFrequency(NoiseRate(noise, period[2]));
    }
  }
  // Every attempt found the memory lost again: the voice stays silent, which is a failure.
  return kVoiceBufferLost;
}
