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
  // Decoded mono, read by the mixing side only, plus a copy of the first frame at the end
  // so that interpolation never needs to wrap.
  std::vector<float> samples;
  uint64_t position = 0;  // in frames, 32.32 fixed point
  uint32_t rate = 0;
  int32_t volume = 0;
  float gain = 1;
  bool playing = false;

  size_t Frames() const { return samples.size() - 1; }

  void Decode() {
    const size_t frames = Frames();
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
    samples[frames] = samples[0];
  }
};

}  // namespace

struct Mixer::Core {
  std::mutex mutex;
  std::vector<VoiceState*> voices;
  std::vector<std::shared_ptr<AudioStream>> streams;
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

class MixerStreamLink : public AudioStreamLink {
 public:
  MixerStreamLink(std::shared_ptr<Mixer::Core> mixerCore, std::shared_ptr<AudioStream> source)
      : core(std::move(mixerCore)), stream(source.get()) {
    std::lock_guard lock(core->mutex);
    core->streams.push_back(std::move(source));
  }

  ~MixerStreamLink() override {
    std::lock_guard lock(core->mutex);
    std::erase_if(core->streams, [this](const auto& s) { return s.get() == stream; });
  }

 private:
  std::shared_ptr<Mixer::Core> core;
  const AudioStream* stream;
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

size_t Mixer::GetStreamCount() const {
  std::lock_guard lock(core->mutex);
  return core->streams.size();
}

std::unique_ptr<AudioStreamLink> Mixer::AttachStream(std::shared_ptr<AudioStream> stream) {
  if (!stream) return nullptr;
  return std::make_unique<MixerStreamLink>(core, std::move(stream));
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
  const uint32_t bits =
      description.waveFormatBytes >= 16 ? Read16(format + 14) : blockAlign * 8u / channels;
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
  state->samples.assign(description.bufferBytes / blockAlign + 1, 0.0f);
  state->rate = rate;
  *voice = std::make_unique<MixerVoice>(core, std::move(state));
  return 0;
}

void Mixer::Render(int16_t* out, size_t frames) {
  if (out == nullptr) return;
  framesRendered.fetch_add(frames, std::memory_order_relaxed);
  if (muted.load(std::memory_order_relaxed)) {
    std::fill(out, out + frames, int16_t{0});
    return;
  }
  float mix[kChunkFrames];
  constexpr float kFraction = 1.0f / 4294967296.0f;
  std::lock_guard lock(core->mutex);
  while (frames > 0) {
    const size_t n = std::min(frames, kChunkFrames);
    std::fill(mix, mix + n, 0.0f);
    for (VoiceState* voice : core->voices) {
      if (!voice->playing) continue;
      const uint64_t end = static_cast<uint64_t>(voice->Frames()) << 32;
      const uint64_t step = (static_cast<uint64_t>(voice->rate) << 32) / sampleRate;
      uint64_t position = voice->position;
      if (voice->gain > 0) {
        const float* s = voice->samples.data();
        const float gain = voice->gain;
        for (size_t i = 0; i < n; ++i) {
          const size_t index = position >> 32;
          const float frac = static_cast<float>(position & 0xFFFFFFFFu) * kFraction;
          mix[i] += gain * (s[index] + (s[index + 1] - s[index]) * frac);
          position += step;
          while (position >= end) position -= end;
        }
      } else {
        // Silent but playing: the position still moves on.
        position = (position + step * n) % end;
      }
      voice->position = position;
    }
    for (const auto& stream : core->streams) stream->MixInto(mix, n, sampleRate);
    for (size_t i = 0; i < n; ++i) {
      const float value = std::nearbyint(mix[i] * 32767.0f);
      out[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
    out += n;
    frames -= n;
  }
}
