#include "core/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kMaxVoiceBytes = 64u << 20;
constexpr size_t kChunkFrames = 256;
constexpr uint64_t kOneFrame = uint64_t{1} << 32;
constexpr double kFraction = 1.0 / 4294967296.0;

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
  // integral[f]: the area under the interpolated samples from frame 0 to frame f; played
  // faster than the output rate, a voice is averaged over each output frame from it.
  std::vector<double> integral;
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
    integral.resize(frames + 1);
    integral[0] = 0;
    for (size_t f = 0; f < frames; ++f) {
      integral[f + 1] = integral[f] + 0.5 * (double{samples[f]} + double{samples[f + 1]});
    }
  }

  // The integral up to a 32.32 position inside the loop.
  double IntegralAt(uint64_t position) const {
    const size_t index = position >> 32;
    const double frac = static_cast<double>(position & 0xFFFFFFFFu) * kFraction;
    const double from = samples[index];
    const double slope = double{samples[index + 1]} - from;
    return integral[index] + frac * (from + 0.5 * frac * slope);
  }
};

// Adds `n` frames of the voice onto `mix` and moves it on. Up to one source frame per output
// frame the samples are interpolated linearly; faster, each output frame is the average
// over its own span of source frames (centred on the position), which keeps what the
// output cannot carry from folding back into the audible range.
void MixVoice(VoiceState& voice, float* mix, size_t n, int sampleRate) {
  const uint64_t end = static_cast<uint64_t>(voice.Frames()) << 32;
  const uint64_t step =
      (static_cast<uint64_t>(voice.rate) << 32) / static_cast<uint64_t>(sampleRate);
  uint64_t position = voice.position;
  if (voice.gain <= 0) {
    // Silent but playing: the position still moves on.
    voice.position = (position + step * n) % end;
    return;
  }
  const float gain = voice.gain;
  if (step <= kOneFrame) {
    const float* s = voice.samples.data();
    for (size_t i = 0; i < n; ++i) {
      const size_t index = position >> 32;
      const float frac = static_cast<float>(position & 0xFFFFFFFFu) * static_cast<float>(kFraction);
      mix[i] += gain * (s[index] + (s[index + 1] - s[index]) * frac);
      position += step;
      if (position >= end) position %= end;
    }
    voice.position = position;
    return;
  }
  const uint64_t half = step / 2;
  const double loopArea = voice.integral.back();
  const double scale = gain * (static_cast<double>(kOneFrame) / static_cast<double>(step));
  uint64_t at = (position + end - half % end) % end;  // start of the first span
  double from = voice.IntegralAt(at);
  for (size_t i = 0; i < n; ++i) {
    at += step;
    double wrapped = 0;
    if (at >= end) {
      const uint64_t loops = at / end;
      at -= loops * end;
      wrapped = static_cast<double>(loops) * loopArea;
    }
    const double to = voice.IntegralAt(at);
    mix[i] += static_cast<float>((to - from + wrapped) * scale);
    from = to;
  }
  voice.position = (at + half) % end;
}

}  // namespace

struct Mixer::Core {
  std::mutex mutex;
  std::vector<VoiceState*> voices;
  std::vector<MixerStream*> streams;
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

  int32_t SetPosition(uint32_t offset) override {
    if (offset >= state->memory.size()) return kVoiceInvalidParam;
    std::lock_guard lock(core->mutex);
    state->position = static_cast<uint64_t>(offset / state->blockAlign) << 32;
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

  int32_t GetPlayState(VoicePlayState* out) const override {
    if (out == nullptr) return kVoiceInvalidParam;
    std::lock_guard lock(core->mutex);
    *out = {state->position, state->rate};
    return 0;
  }

  int32_t SetPlayState(const VoicePlayState& in) override {
    if (in.rate < kVoiceRateMin || in.rate > kVoiceRateMax) return kVoiceInvalidParam;
    std::lock_guard lock(core->mutex);
    state->position = in.position % (static_cast<uint64_t>(state->Frames()) << 32);
    state->rate = in.rate;
    return 0;
  }

 private:
  std::shared_ptr<Mixer::Core> core;
  std::unique_ptr<VoiceState> state;
};

class MixerStreamLink : public StreamLink {
 public:
  MixerStreamLink(std::shared_ptr<Mixer::Core> mixerCore, std::shared_ptr<MixerStream> source)
      : core(std::move(mixerCore)), stream(std::move(source)) {}

  ~MixerStreamLink() override {
    std::lock_guard lock(core->mutex);
    std::erase(core->streams, stream.get());
  }

  void WhileNotMixing(const std::function<void()>& work) override {
    std::lock_guard lock(core->mutex);
    work();
  }

 private:
  std::shared_ptr<Mixer::Core> core;
  std::shared_ptr<MixerStream> stream;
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

void Mixer::AddStream(MixerStream* stream) {
  if (stream == nullptr) return;
  std::lock_guard lock(core->mutex);
  if (std::find(core->streams.begin(), core->streams.end(), stream) == core->streams.end()) {
    core->streams.push_back(stream);
  }
}

void Mixer::RemoveStream(MixerStream* stream) {
  std::lock_guard lock(core->mutex);
  std::erase(core->streams, stream);
}

size_t Mixer::GetVoiceCount() const {
  std::lock_guard lock(core->mutex);
  return core->voices.size();
}

size_t Mixer::GetStreamCount() const {
  std::lock_guard lock(core->mutex);
  return core->streams.size();
}

std::unique_ptr<StreamLink> Mixer::AttachStream(std::shared_ptr<MixerStream> stream) {
  if (!stream) return nullptr;
  AddStream(stream.get());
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
  std::lock_guard lock(core->mutex);
  while (frames > 0) {
    const size_t n = std::min(frames, kChunkFrames);
    std::fill(mix, mix + n, 0.0f);
    for (VoiceState* voice : core->voices) {
      if (voice->playing) MixVoice(*voice, mix, n, sampleRate);
    }
    for (MixerStream* stream : core->streams) stream->Mix(mix, n, sampleRate);
    for (size_t i = 0; i < n; ++i) {
      const float value = std::nearbyint(mix[i] * 32767.0f);
      out[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
    out += n;
    frames -= n;
  }
}
