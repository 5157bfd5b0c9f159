#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kMaxVoiceBytes = 64u << 20;
constexpr size_t kChunkFrames = 256;

uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(Read16(p)) | (static_cast<uint32_t>(Read16(p + 2)) << 16);
}

struct VoiceState {
  uint32_t flags = 0;
  uint32_t channels = 1;
  uint32_t bitsPerSample = 8;
  uint32_t blockAlign = 1;
  std::vector<uint8_t> memory;  // as the format stores it; written through Lock
  std::vector<float> samples;   // decoded mono, read by the mixing side only
  double position = 0;          // in frames
  uint32_t rate = 0;
  int32_t volume = 0;
  float gain = 1;
  bool playing = false;

  void Decode() {
    const size_t frames = samples.size();
    for (size_t f = 0; f < frames; ++f) {
      const uint8_t* block = memory.data() + f * blockAlign;
      float sum = 0;
      for (uint32_t c = 0; c < channels; ++c) {
        if (bitsPerSample == 8) {
          sum += (static_cast<float>(block[c]) - 128.0f) / 128.0f;
        } else {
          sum += static_cast<float>(static_cast<int16_t>(Read16(block + 2 * c))) / 32768.0f;
        }
      }
      samples[f] = sum / static_cast<float>(channels);
    }
  }
};

}  // namespace

struct Mixer::Core {
  std::mutex mutex;
  std::vector<VoiceState*> voices;
};

namespace {

class MixerVoice : public SoundVoice {
 public:
  MixerVoice(std::shared_ptr<Mixer::Core> mixerCore, std::unique_ptr<VoiceState> voiceState)
      : core(std::move(mixerCore)), state(std::move(voiceState)) {
    std::lock_guard lock(core->mutex);
    core->voices.push_back(state.get());
  }

  ~MixerVoice() override {
    std::lock_guard lock(core->mutex);
    std::erase(core->voices, state.get());
  }

  int32_t Play() override {
    std::lock_guard lock(core->mutex);
    state->playing = true;
    return 0;
  }

  int32_t Stop() override {
    std::lock_guard lock(core->mutex);
    state->playing = false;
    return 0;
  }

  int32_t SetVolume(int32_t volume) override {
    if ((state->flags & kVoiceCtrlVolume) == 0) return kVoiceControlUnavailable;
    if (volume < kVoiceVolumeMin || volume > kVoiceVolumeMax) return kVoiceInvalidParam;
    const auto gain = static_cast<float>(VolumeToGain(volume));
    std::lock_guard lock(core->mutex);
    state->volume = volume;
    state->gain = gain;
    return 0;
  }

  int32_t SetFrequency(uint32_t rate) override {
    if ((state->flags & kVoiceCtrlFrequency) == 0) return kVoiceControlUnavailable;
    if (rate < kVoiceRateMin || rate > kVoiceRateMax) return kVoiceInvalidParam;
    std::lock_guard lock(core->mutex);
    state->rate = rate;
    return 0;
  }

  // The memory is never lost here.
  int32_t Restore() override { return 0; }

  int32_t Lock(uint32_t offset, uint32_t bytes, VoiceLock* parts) override {
    if (parts == nullptr) return kVoiceInvalidParam;
    *parts = VoiceLock{};
    const auto size = static_cast<uint32_t>(state->memory.size());
    if (offset >= size || bytes == 0 || bytes > size) return kVoiceInvalidParam;
    parts->part1 = state->memory.data() + offset;
    parts->length1 = std::min(bytes, size - offset);
    if (parts->length1 < bytes) {
      parts->part2 = state->memory.data();
      parts->length2 = bytes - parts->length1;
    }
    return 0;
  }

  int32_t Unlock(const VoiceLock&) override {
    std::lock_guard lock(core->mutex);
    state->Decode();
    return 0;
  }

 private:
  std::shared_ptr<Mixer::Core> core;
  std::unique_ptr<VoiceState> state;
};

}  // namespace

double VolumeToGain(int32_t volume) {
  if (volume <= kVoiceVolumeMin) return 0;
  return std::pow(10.0, static_cast<double>(volume) / 2000.0);
}

Mixer::Mixer(int rate)
    : sampleRate(rate >= 8000 && rate <= 192000 ? rate : kDefaultSampleRate),
      core(std::make_shared<Core>()) {}

Mixer::~Mixer() = default;

int32_t Mixer::Open() {
  return 0;
}

size_t Mixer::GetVoiceCount() const {
  std::lock_guard lock(core->mutex);
  return core->voices.size();
}

int32_t Mixer::CreateVoice(const VoiceDescription& description,
                           std::unique_ptr<SoundVoice>* voice) {
  if (voice == nullptr) return kVoiceInvalidParam;
  voice->reset();
  const uint8_t* format = description.waveFormat;
  if (format == nullptr || description.waveFormatBytes < 14) return kVoiceInvalidParam;
  const uint16_t tag = Read16(format);
  const uint16_t channels = Read16(format + 2);
  const uint32_t rate = Read32(format + 4);
  const uint16_t blockAlign = Read16(format + 12);
  if (tag != 1 || (channels != 1 && channels != 2)) return kVoiceInvalidParam;
  // A 14-byte format has no bits-per-sample field; the block tells.
  const uint32_t bits = description.waveFormatBytes >= 16 ? Read16(format + 14)
                                                          : blockAlign * 8u / channels;
  if ((bits != 8 && bits != 16) || blockAlign != channels * bits / 8) return kVoiceInvalidParam;
  if (rate < kVoiceRateMin || rate > kVoiceRateMax) return kVoiceInvalidParam;
  if (description.bufferBytes < blockAlign || description.bufferBytes > kMaxVoiceBytes) {
    return kVoiceInvalidParam;
  }

  auto state = std::make_unique<VoiceState>();
  state->flags = description.flags;
  state->channels = channels;
  state->bitsPerSample = bits;
  state->blockAlign = blockAlign;
  state->memory.assign(description.bufferBytes, bits == 8 ? 0x80 : 0x00);
  state->samples.assign(description.bufferBytes / blockAlign, 0.0f);
  state->rate = rate;
  *voice = std::make_unique<MixerVoice>(core, std::move(state));
  return 0;
}

void Mixer::Render(int16_t* out, size_t frames) {
  if (out == nullptr) return;
  float mix[kChunkFrames];
  std::lock_guard lock(core->mutex);
  while (frames > 0) {
    const size_t n = std::min(frames, kChunkFrames);
    std::fill(mix, mix + n, 0.0f);
    for (VoiceState* voice : core->voices) {
      if (!voice->playing) continue;
      const size_t length = voice->samples.size();
      const double size = static_cast<double>(length);
      const double step = static_cast<double>(voice->rate) / sampleRate;
      double position = voice->position;
      if (voice->gain > 0) {
        const float* s = voice->samples.data();
        const float gain = voice->gain;
        for (size_t i = 0; i < n; ++i) {
          auto index = static_cast<size_t>(position);
          if (index >= length) index = 0;
          const size_t next = index + 1 < length ? index + 1 : 0;
          const auto frac = static_cast<float>(position - static_cast<double>(index));
          mix[i] += gain * (s[index] + (s[next] - s[index]) * frac);
          position += step;
          if (position >= size) position -= size;
          if (position >= size) position = std::fmod(position, size);
        }
      } else {
        // Silent but playing: the position still moves on.
        position = std::fmod(position + step * static_cast<double>(n), size);
      }
      voice->position = position;
    }
    for (size_t i = 0; i < n; ++i) {
      const float value = std::nearbyint(mix[i] * 32767.0f);
      out[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
    out += n;
    frames -= n;
  }
}
