// The desktop program's sound output: one SDL audio device (mono, 16-bit) whose callback
// pulls from a Mixer. SDL never loses a voice's memory, so the generator's recovery path
// is not taken here.
#pragma once

#include <cstdint>

#include "core/sound/mixer.h"

class SdlAudioOutput : public AudioOutput {
 public:
  static constexpr int kBufferFrames = 512;

  explicit SdlAudioOutput(int sampleRate = Mixer::kDefaultSampleRate);
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Starts SDL's audio subsystem and opens and starts the default device; 0 on success,
  // kVoiceFailed when there is no usable device.
  int32_t Open() override;
  int32_t CreateVoice(const VoiceDescription& description,
                      std::unique_ptr<SoundVoice>* voice) override;
  std::unique_ptr<StreamLink> AttachStream(std::shared_ptr<MixerStream> stream) override;
  // Stops the callback and closes the device; the destructor does it too.
  void Close();

  bool IsOpen() const { return device != 0; }
  Mixer& GetMixer() { return mixer; }
  // The device's buffer size in frames, once open.
  int GetBufferFrames() const { return bufferFrames; }

 private:
  Mixer mixer;
  uint32_t device = 0;
  bool subsystemStarted = false;
  int bufferFrames = 0;
};
