// The audio back end's mixer, plain C++: voices loop their sample memory at their own
// playback rate (interpolated or averaged to the output rate) and attenuation, and are
// summed with any sample streams into mono 16-bit output on demand. Used offline by the
// headless runner and from the SDL device's callback; voice calls and rendering may come
// from different threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/sound/audio_output.h"

class Mixer : public AudioOutput {
 public:
  static constexpr int kDefaultSampleRate = 48000;

  // Rates outside 8000-192000 frames per second fall back to kDefaultSampleRate.
  explicit Mixer(int sampleRate = kDefaultSampleRate);
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Nothing to open offline: always 0.
  int32_t Open() override;
  // Accepts PCM, 1 or 2 channels of 8-bit unsigned or 16-bit signed samples, 100-100000
  // samples per second. A voice may outlive its mixer; it then plays nowhere.
  int32_t CreateVoice(const VoiceDescription& description,
                      std::unique_ptr<SoundVoice>* voice) override;
  // AddStream with a link that removes the stream again; a null stream is refused.
  std::unique_ptr<StreamLink> AttachStream(std::shared_ptr<MixerStream> stream) override;

  // Mixes the next `frames` mono frames of every playing voice, saturating at the 16-bit
  // range, and advances the voices.
  void Render(int16_t* out, size_t frames);

  // While muted Render gives silence (the voices keep their state); any thread.
  void SetMuted(bool on) { muted.store(on, std::memory_order_relaxed); }
  bool IsMuted() const { return muted.load(std::memory_order_relaxed); }

  // A stream is mixed from the next Render on until removed; not owned, so it must be
  // removed before it is destroyed. Adding one twice mixes it once.
  void AddStream(MixerStream* stream);
  void RemoveStream(MixerStream* stream);

  int GetSampleRate() const { return sampleRate; }
  size_t GetVoiceCount() const;
  size_t GetStreamCount() const;
  // Frames rendered so far, readable from any thread.
  uint64_t GetFramesRendered() const { return framesRendered.load(std::memory_order_relaxed); }

  struct Core;

 private:
  int sampleRate;
  std::shared_ptr<Core> core;
  std::atomic<uint64_t> framesRendered{0};
  std::atomic<bool> muted{false};
};

// Gain factor of a volume in hundredths of a decibel; -10000 and below is silence.
double VolumeToGain(int32_t hundredthsDb);
