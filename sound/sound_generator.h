// The console's SN76489 sound generator on output ports 0xE0-0xFF (the port number is not
// decoded). Three tone channels and one noise channel, clocked at 3.579 MHz.
//
// Sound is not synthesised sample by sample: each tone channel has a looping square-wave
// voice, the noise channel one of two looping noise voices, and register writes only change
// a voice's volume or playback rate. Not emulated: the noise shift-rate field (bits 0-1 of
// the noise-control byte) and channel 2 as the noise clock; the noise type (bit 2) only
// picks one of two samples, a quiet noise pulsed at 50 Hz or a loud steady white noise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "machine/port_device.h"
#include "sound/audio_output.h"
#include "sound/sound_control.h"
#include "sound/sound_voice.h"

class SoundGenerator : public PortDevice, public SoundControl {
 public:
  static constexpr int kChannels = 4;  // 0-2 tones, 3 noise
  static constexpr int kNoiseChannel = 3;
  static constexpr int kMaxVolumeLevel = 28;
  static constexpr int kPlayAttempts = 5;
  static constexpr uint32_t kClock = 3'579'000;
  static constexpr uint32_t kSamplesPerCycle = 25;  // of the square-wave voice
  static constexpr int kToneResource = 1500;
  static constexpr int kNoiseResource0 = 1501;
  static constexpr int kNoiseResource1 = 1502;
  // Voice volume (hundredths of a dB) for attenuation 0-15; 15 is silence.
  static constexpr std::array<int32_t, 16> kAttenuationVolume = {
      0,     -200,  -400,  -600,  -800,  -1000, -1200, -1400,
      -1600, -1800, -2000, -2200, -2400, -2600, -2800, -10000};

  SoundGenerator();
  ~SoundGenerator() override;
  SoundGenerator(const SoundGenerator&) = delete;
  SoundGenerator& operator=(const SoundGenerator&) = delete;

  // PortDevice
  int Attach(int port) override;
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  void Reset() override;

  // SoundControl
  int IsSoundAvailable() override;
  int SetSoundOn(int on) override;
  int SetVolumeLevel(int level) override;
  int SetChannelEnabled(int channel, int enabled) override;

  // The output `Open` will use; set before the machine is initialised. Not owned: it must
  // outlive the generator's use of it. Without one the generator runs silently.
  void SetAudioOutput(AudioOutput* output) { audioOutput = output; }
  AudioOutput* GetAudioOutput() const { return audioOutput; }

  // Opens the output and builds the five voices, once. 0 only when the output opened but
  // the voices could not be built; a missing or unopenable output is silence, not failure.
  int Open();

  void ApplyAttenuation(int channel, int attenuation);
  void ApplyPeriod(int channel, uint32_t period);
  void StartChannel(int channel);
  void StopChannel(int channel);
  void StopAllChannels();
  void StartEnabledChannels();
  // Plays the channel's voice, restoring and refilling it when its memory was lost; 0 when
  // playing, otherwise a failure code.
  int32_t PlayVoice(int channel, int attempts);

  int CreateVoices();
  std::unique_ptr<SoundVoice> CreateVoiceFromResource(AudioOutput& output, int number);
  int ReloadVoice(SoundVoice& voice, int number);
  static int FillVoice(SoundVoice* voice, const uint8_t* data, uint32_t count);
  // Null outputs are not requested. `formatSize` (optional) receives the format body's size.
  static bool FindWaveResource(int number, const uint8_t** format, const uint8_t** data,
                               uint32_t* size, uint32_t* formatSize = nullptr);
  // Finds the "fmt " and "data" chunk bodies of a RIFF/WAVE image of `length` bytes;
  // fails rather than read past the end.
  static bool ParseWave(const uint8_t* image, size_t length, const uint8_t** format,
                        const uint8_t** data, uint32_t* size, uint32_t* formatSize = nullptr);

  // State, for the host and for tests.
  int IsSoundOn() const { return soundOn ? 1 : 0; }
  int GetVolumeLevel() const { return volumeLevel; }
  int IsChannelEnabled(int channel) const;
  int IsSetupDone() const { return setupDone ? 1 : 0; }
  bool IsPending() const { return pending != 0; }
  int GetPendingChannel() const { return pendingChannel; }
  uint8_t GetLatchedByte() const { return latchedByte; }
  uint8_t GetAttenuation(int channel) const { return attenuation[channel & 3]; }
  uint16_t GetPeriod(int channel) const {
    return channel >= 0 && channel < 3 ? period[channel] : 0;
  }
  uint8_t GetNoiseSelector() const { return noiseSelector; }
  uint8_t GetNoiseChangeKey() const { return noiseChangeKey; }
  uint8_t GetAttachedPort() const { return attachedPort; }
  // The voice channel 0-3 plays (3 = the current noise voice), or null.
  SoundVoice* GetChannelVoice(int channel) const;
  SoundVoice* GetNoiseVoice(int index) const { return noiseVoices[index & 1].get(); }

 private:
  void WriteNoiseControl(uint8_t value);
  void ReleaseVoices();

  uint8_t attachedPort = 0;
  bool voicesReady = false;
  bool soundOn = false;
  uint8_t pending = 0;
  uint8_t pendingChannel = 0;
  uint8_t latchedByte = 0;
  std::array<uint8_t, kChannels> attenuation{};
  std::array<uint16_t, 3> period{};
  std::array<int, kChannels> channelEnabled{1, 1, 1, 1};
  uint8_t noiseSelector = 0;
  uint8_t noiseChangeKey = 0;
  int volumeLevel = 0;
  std::array<std::unique_ptr<SoundVoice>, 3> toneVoices;
  std::array<std::unique_ptr<SoundVoice>, 2> noiseVoices;
  SoundVoice* currentNoiseVoice = nullptr;

  // Part of the voices' side.
  AudioOutput* audioOutput = nullptr;
  AudioOutput* outputDevice = nullptr;  // the output once opened
  bool setupDone = false;
};
