// The console's SN76489A sound generator on output ports 0xE0-0xFF (the port number is not
// decoded). Three tone channels and one noise channel; the counters run at 3,579,545 / 16.
//
// Sound is not synthesised sample by sample: each tone channel has a looping square-wave
// voice and a steady-level voice (for periods too short to be a tone), the noise channel a
// periodic and a white noise voice built from the shift register, and register writes
// only change which voice a channel plays and its volume, playback rate or position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/sound/audio_output.h"
#include "core/sound/sound_control.h"
#include "core/sound/sound_voice.h"

class SoundGenerator : public PortDevice, public SoundControl {
 public:
  static constexpr StateSection kStateSection{"PSG ", "the sound generator's state"};
  static constexpr std::array<PortRange, 1> kPorts = {{{0xE0, 32, PortDirection::Out}}};
  static constexpr int kChannels = 4;  // 0-2 tones, 3 noise
  static constexpr int kNoiseChannel = 3;
  static constexpr int kNoiseRegister = 6;  // as the command bits 4-6 number them
  static constexpr int kMaxVolumeLevel = 28;
  static constexpr int kPlayAttempts = 5;
  static constexpr uint32_t kClock = 3'579'545;
  static constexpr uint32_t kSamplesPerCycle = 25;  // of the square-wave voice
  // A noise voice holds each shift as this many samples, so that the mixer's interpolation
  // only rounds the edges.
  static constexpr uint32_t kSamplesPerShift = 4;
  static constexpr int kToneResource = 1500;
  // Voice volume (hundredths of a dB) for attenuation 0-15; 15 is silence.
  static constexpr std::array<int32_t, 16> kAttenuationVolume = {
      0,     -200,  -400,  -600,  -800,  -1000, -1200, -1400,
      -1600, -1800, -2000, -2200, -2400, -2600, -2800, -10000};
  // Bits of the noise register.
  static constexpr uint8_t kWhiteNoise = 0x04;
  static constexpr uint8_t kShiftRateBits = 0x03;  // 3 = channel 2's output

  // The sample data a voice is built from: a WAV "fmt " body and the samples it describes.
  struct VoiceSource {
    const uint8_t* format = nullptr;
    uint32_t formatBytes = 0;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
  };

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

  // Opens the output and builds the eight voices, once. 0 only when the output opened but
  // the voices could not be built; a missing or unopenable output is silence, not failure.
  int Open();

  // Tone voice rate for a period (0 counts as 1024), or 0 when the tone is too high for the
  // output and sounds as its steady level instead.
  static uint32_t ToneRate(uint32_t period);
  // Noise voice rate for a noise-register value, with channel 2 at `period2`.
  static uint32_t NoiseRate(uint8_t noise, uint32_t period2);

  void ApplyAttenuation(int channel, int attenuation);
  // Plays the tone channel's square wave at the period's rate, or its level voice.
  void ApplyPeriod(int channel, uint32_t period);
  void StartChannel(int channel);
  void StopChannel(int channel);
  void StopAllChannels();
  void StartEnabledChannels();
  // Plays the channel's voice, restoring and refilling it when its memory was lost; 0 when
  // playing, otherwise a failure code.
  int32_t PlayVoice(int channel, int attempts);

  int CreateVoices();
  std::unique_ptr<SoundVoice> CreateVoiceFrom(AudioOutput& output, const VoiceSource& source);
  int ReloadVoice(SoundVoice& voice, const VoiceSource& source);
  static int FillVoice(SoundVoice* voice, const uint8_t* data, uint32_t count);
  // The square wave (from its WAV image), the noise voices and the level voice.
  static bool ToneSource(VoiceSource* source);
  static VoiceSource NoiseSource(bool white);
  static VoiceSource LevelSource();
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
  // The register data bytes (bit 7 clear) go to: 0, 2, 4 tone periods, 1, 3, 5, 7
  // attenuations, 6 noise.
  int GetLatchedRegister() const { return latchedRegister; }
  uint8_t GetAttenuation(int channel) const { return attenuation[channel & 3]; }
  uint16_t GetPeriod(int channel) const {
    return channel >= 0 && channel < 3 ? period[channel] : 0;
  }
  uint8_t GetNoise() const { return noise; }
  uint8_t GetAttachedPort() const { return attachedPort; }
  // The voice channel 0-3 plays, or null.
  SoundVoice* GetChannelVoice(int channel) const;
  // 0 periodic, 1 white.
  SoundVoice* GetNoiseVoice(int index) const { return noiseVoices[index & 1].get(); }

  // The chip's part of the machine state (sound_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

 private:
  void WriteNoise(uint8_t value);
  // The noise voice the register calls for, at its rate and from the start.
  SoundVoice* RestartNoise();
  // The tone voice at the period's rate, or the level voice.
  SoundVoice* TuneTone(int channel, uint32_t period);
  // Points the channel at `voice`: the old one stops, the new one plays if the channel does.
  void UseVoice(int channel, SoundVoice* voice);
  // Points every channel at the voice its registers call for, with its rate, playing none.
  void PointVoices();
  bool IsChannelPlaying(int channel) const { return soundOn && channelEnabled[channel] != 0; }
  bool SourceOf(const SoundVoice* voice, VoiceSource* source) const;
  static constexpr size_t kVoiceCount = 8;  // three tones, three levels, two noises
  // Every voice, in a fixed order, into `out`; how many: none until the voices are built.
  size_t AllVoices(std::array<SoundVoice*, kVoiceCount>& out) const;
  void ReleaseVoices();

  uint8_t attachedPort = 0;
  bool voicesReady = false;
  bool soundOn = false;
  int latchedRegister = 0;
  std::array<uint8_t, kChannels> attenuation{};
  std::array<uint16_t, 3> period{};
  std::array<int, kChannels> channelEnabled{1, 1, 1, 1};
  uint8_t noise = 0;
  int volumeLevel = 0;
  std::array<std::unique_ptr<SoundVoice>, 3> toneVoices;
  std::array<std::unique_ptr<SoundVoice>, 3> levelVoices;
  std::array<std::unique_ptr<SoundVoice>, 2> noiseVoices;
  std::array<SoundVoice*, kChannels> channelVoice{};

  // Part of the voices' side.
  AudioOutput* audioOutput = nullptr;
  AudioOutput* outputDevice = nullptr;  // the output once opened
  bool setupDone = false;
};
