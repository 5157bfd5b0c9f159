// Register decoding, channel state and the SoundControl switches. The voices themselves
// (opening, building from the WAV images, recovery) are in sound_voices.cpp.
#include "sound/sound_generator.h"

#include <algorithm>

SoundGenerator::SoundGenerator() {
  Reset();
}

int SoundGenerator::Attach(int port) {
  attachedPort = static_cast<uint8_t>(port);
  return 1;
}

uint8_t SoundGenerator::ReadPort(int) {
  return 0xFF;
}

void SoundGenerator::WritePort(int, uint8_t value) {
  if (pending != 0) {
    // The second byte of a period is data whatever its bit 7.
    const auto n = static_cast<uint16_t>(((value & 0x3F) << 4) | (latchedByte & 0x0F));
    period[pendingChannel] = n;
    ApplyPeriod(pendingChannel, n);
    pending = 0;
    latchedByte = 0;
    return;
  }
  // Bit 7 is not examined: 0x00-0x7F decode like 0x80-0xFF.
  const int command = (value >> 4) & 7;
  if (command == 6) {
    WriteNoiseControl(value);
    return;
  }
  const int channel = command >> 1;
  if ((command & 1) == 0) {
    pending = 1;
    latchedByte = value;
    pendingChannel = static_cast<uint8_t>(channel);
  } else {
    attenuation[channel] = value & 0x0F;
    ApplyAttenuation(channel, attenuation[channel]);
  }
}

void SoundGenerator::WriteNoiseControl(uint8_t value) {
  const auto selector = static_cast<uint8_t>((value & 0x04) >> 2);
  const auto key = static_cast<uint8_t>(value & 0x02);
  const bool same = selector == noiseSelector && key == noiseChangeKey;
  noiseSelector = selector;
  noiseChangeKey = key;
  if (same || !voicesReady) return;
  if (currentNoiseVoice != nullptr) currentNoiseVoice->Stop();
  currentNoiseVoice = noiseVoices[selector].get();
  if (soundOn && channelEnabled[kNoiseChannel] != 0) {
    ApplyAttenuation(kNoiseChannel, attenuation[kNoiseChannel]);
    PlayVoice(kNoiseChannel, kPlayAttempts);
  }
}

void SoundGenerator::Reset() {
  pending = 0;
  latchedByte = 0;
  if (voicesReady) StopAllChannels();
  attenuation.fill(15);
  period.fill(0);
  noiseSelector = 0;
  noiseChangeKey = 0;
  if (voicesReady && soundOn) StartEnabledChannels();
}

SoundVoice* SoundGenerator::GetChannelVoice(int channel) const {
  if (channel >= 0 && channel < 3) return toneVoices[channel].get();
  if (channel == kNoiseChannel) return currentNoiseVoice;
  return nullptr;
}

int SoundGenerator::IsChannelEnabled(int channel) const {
  return (channel >= 0 && channel < kChannels) ? channelEnabled[channel] : 0;
}

void SoundGenerator::ApplyAttenuation(int channel, int value) {
  if (!voicesReady || channel < 0 || channel >= kChannels) return;
  SoundVoice* voice = GetChannelVoice(channel);
  if (voice == nullptr) return;
  int32_t volume = kAttenuationVolume[value & 0x0F] - 100 * volumeLevel;
  volume = std::max(volume, kVoiceVolumeMin);
  voice->SetVolume(volume);
}

void SoundGenerator::ApplyPeriod(int channel, uint32_t n) {
  if (!voicesReady || channel < 0 || channel >= 3 || n == 0) return;
  SoundVoice* voice = GetChannelVoice(channel);
  if (voice == nullptr) return;
  // Integer tone frequency first, then 25 samples per cycle of the square-wave voice.
  const uint32_t rate = (kClock / (32 * n)) * kSamplesPerCycle;
  voice->SetFrequency(rate);
}

void SoundGenerator::StartChannel(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  ApplyAttenuation(channel, attenuation[channel]);
  if (channel != kNoiseChannel) ApplyPeriod(channel, period[channel]);
  PlayVoice(channel, kPlayAttempts);
}

void SoundGenerator::StopChannel(int channel) {
  SoundVoice* voice = GetChannelVoice(channel);
  if (voice != nullptr) voice->Stop();
}

void SoundGenerator::StopAllChannels() {
  for (int channel = 0; channel < kChannels; ++channel) StopChannel(channel);
}

void SoundGenerator::StartEnabledChannels() {
  for (int channel = 0; channel < kChannels; ++channel) {
    if (channelEnabled[channel] != 0) StartChannel(channel);
  }
}

int SoundGenerator::IsSoundAvailable() {
  return voicesReady ? 1 : 0;
}

int SoundGenerator::SetSoundOn(int on) {
  const bool wasOn = soundOn;
  soundOn = on != 0;
  if (voicesReady && soundOn != wasOn) {
    if (soundOn) {
      StartEnabledChannels();
    } else {
      StopAllChannels();
    }
  }
  return 1;
}

int SoundGenerator::SetVolumeLevel(int level) {
  const int previous = volumeLevel;
  if (voicesReady) StopAllChannels();
  volumeLevel = std::clamp(level, 0, kMaxVolumeLevel);
  if (voicesReady && soundOn) StartEnabledChannels();
  return previous;
}

int SoundGenerator::SetChannelEnabled(int channel, int enabled) {
  if (channel < 0 || channel >= kChannels) return 0;
  const int previous = channelEnabled[channel];
  channelEnabled[channel] = enabled;
  if (voicesReady) {
    if (enabled != 0 && soundOn) {
      StartChannel(channel);
    } else {
      StopChannel(channel);
    }
  }
  return previous;
}
