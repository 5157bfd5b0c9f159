// SPDX-License-Identifier: MIT
#include "host/audio/sdl_audio_output.h"

#include <SDL.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace {

// More than the fastest converter's filter reaches ahead, in samples.
constexpr size_t kLookAhead = 256;

void SDLCALL PullFromQueue(void* userdata, Uint8* stream, int bytes) {
  static_cast<SdlAudioOutput*>(userdata)->Pull(reinterpret_cast<int16_t*>(stream),
                                               static_cast<size_t>(bytes) / sizeof(int16_t));
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(int rate) : sampleRate(rate) {
  int error = 0;
  // The fastest of the band-limited converters: the ratio stays within kMostRatioChange of 1.
  resampler = src_new(SRC_SINC_FASTEST, 1, &error);
}

SdlAudioOutput::~SdlAudioOutput() {
  Close();
  if (resampler != nullptr) src_delete(resampler);
}

bool SdlAudioOutput::Open() {
  if (device != 0) return true;
  if (resampler == nullptr) return false;
  if (!subsystemStarted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystemStarted = true;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &PullFromQueue;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    return false;
  }
  bufferFrames = have.samples;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlAudioOutput::Close() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  if (subsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
  }
}

void SdlAudioOutput::Queue(const int16_t* samples, size_t count) {
  if (IsMuted() || count == 0) return;
  std::lock_guard lock(mutex);
  const size_t at = queue.size();
  queue.resize(at + count);
  for (size_t i = 0; i < count; ++i) queue[at + i] = static_cast<float>(samples[i]) / 32768.0f;
  const auto most = static_cast<size_t>(sampleRate) * kMostMs / 1000;
  if (queue.size() > most) {
    const size_t aim = static_cast<size_t>(sampleRate) * kAimMs / 1000;
    queue.erase(queue.begin(), queue.end() - static_cast<ptrdiff_t>(aim));
  }
}

void SdlAudioOutput::SetMuted(bool on) {
  muted.store(on, std::memory_order_relaxed);
  if (!on) return;
  std::lock_guard lock(mutex);
  queue.clear();
  playing = false;
  if (resampler != nullptr) src_reset(resampler);
}

double SdlAudioOutput::TakeMeanQueuedMs() {
  std::lock_guard lock(mutex);
  const double mean = fillCount != 0 ? fillSum / static_cast<double>(fillCount) : 0.0;
  fillSum = 0;
  fillCount = 0;
  return mean;
}

void SdlAudioOutput::Pull(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex);
  framesPlayed.fetch_add(frames, std::memory_order_relaxed);
  const double aim = static_cast<double>(sampleRate) * kAimMs / 1000.0;
  fillSum += static_cast<double>(queue.size()) * 1000.0 / sampleRate;
  ++fillCount;
  size_t made = 0;
  if (!IsMuted() && resampler != nullptr && (playing || static_cast<double>(queue.size()) >= aim)) {
    if (!playing) smoothedFill = static_cast<double>(queue.size());
    playing = true;
    smoothedFill += (static_cast<double>(queue.size()) - smoothedFill) * kFillSmoothing;
    // Fuller than the aim: the queue is taken a little faster (fewer samples out than in).
    const double error = std::clamp((smoothedFill - aim) / aim, -1.0, 1.0);
    resampled.resize(frames);
    SRC_DATA data{};
    data.src_ratio = 1.0 - error * kMostRatioChange;
    // What this buffer needs and the converter's own look-ahead: handed the whole queue, it
    // would take much of it into its own buffer, and the queue's fill would no longer say
    // how much is queued.
    const auto needed =
        static_cast<size_t>(static_cast<double>(frames) / data.src_ratio) + kLookAhead;
    data.data_in = queue.data();
    data.input_frames = static_cast<long>(std::min(needed, queue.size()));
    data.data_out = resampled.data();
    data.output_frames = static_cast<long>(frames);
    if (src_process(resampler, &data) == 0) {
      queue.erase(queue.begin(), queue.begin() + data.input_frames_used);
      made = static_cast<size_t>(data.output_frames_gen);
      for (size_t i = 0; i < made; ++i) {
        const float sample = std::nearbyint(resampled[i] * 32768.0f);
        out[i] = static_cast<int16_t>(std::clamp(sample, -32768.0f, 32767.0f));
      }
    }
    if (made < frames) {
      underruns.fetch_add(1, std::memory_order_relaxed);
      playing = false;
    }
  }
  std::fill(out + made, out + frames, int16_t{0});
}
