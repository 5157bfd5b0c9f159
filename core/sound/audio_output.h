// The host's sound output as the sound generator sees it: opened once, then a factory of
// looping voices. The desktop program hands in an SDL device, the headless runner an
// offline mixer, tests a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/sound/sound_voice.h"

// A source that computes its own samples (a sound chip synthesised sample by sample),
// mixed in after the voices.
class MixerStream {
 public:
  virtual ~MixerStream() = default;
  // Adds the next `frames` samples at `sampleRate` onto `mix` (full scale 1.0). Called on
  // the rendering thread with the output's lock held, so it must not call into the output.
  virtual void Mix(float* mix, size_t frames, int sampleRate) = 0;
};

inline constexpr uint32_t kVoiceStatic = 0x02;
inline constexpr uint32_t kVoiceCtrlFrequency = 0x20;
inline constexpr uint32_t kVoiceCtrlPan = 0x40;
inline constexpr uint32_t kVoiceCtrlVolume = 0x80;

// What a voice is made from. `waveFormat` points at the body of a WAV "fmt " chunk
// (little-endian: format tag, channels, samples per second, bytes per second, block align
// and, from 16 bytes on, bits per sample) of `waveFormatBytes` bytes.
struct VoiceDescription {
  uint32_t size = 20;
  uint32_t flags = kVoiceStatic | kVoiceCtrlFrequency | kVoiceCtrlPan | kVoiceCtrlVolume;
  uint32_t bufferBytes = 0;
  uint32_t reserved = 0;
  const uint8_t* waveFormat = nullptr;
  uint32_t waveFormatBytes = 0;
};

// A stream's place in an output's mix: mixed while the link lives. A link may outlive its
// output; it keeps its stream alive while the output may still mix it.
class StreamLink {
 public:
  virtual ~StreamLink() = default;
  // Runs `work` while the output does not mix the stream (under the output's lock), so that
  // the stream's rendering state can be read or set whole. Called from outside the
  // rendering; `work` must not call into the output.
  virtual void WhileNotMixing(const std::function<void()>& work) { work(); }
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Opens the device; 0 = success. Once open, further calls succeed at once.
  virtual int32_t Open() = 0;
  // Non-negative = success and `*voice` holds a new voice with silent-until-filled memory.
  virtual int32_t CreateVoice(const VoiceDescription& description,
                              std::unique_ptr<SoundVoice>* voice) = 0;
  // Mixes `stream` after the voices while the returned link lives; null when the output
  // takes no streams.
  virtual std::unique_ptr<StreamLink> AttachStream(std::shared_ptr<MixerStream>) { return nullptr; }
};
