// Register decoding, channel state and the SoundControl switches. The voices themselves
// (opening, building, recovery) are in sound_voices.cpp.
#include "core/sound/sound_generator.h"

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
  // A command (bit 7 set) selects a register and sets its low four bits; a data byte
  // sets the high six bits of a tone period, or replaces an attenuation or the noise.
  const bool command = (value & 0x80) != 0;
  if (command) latchedRegister = (value >> 4) & 7;
  const int channel = latchedRegister >> 1;
  if (latchedRegister == kNoiseRegister) {
    WriteNoise(value & 0x07);
  } else if ((latchedRegister & 1) != 0) {
    attenuation[channel] = value & 0x0F;
    ApplyAttenuation(channel, attenuation[channel]);
  } else {
    const uint16_t old = period[channel];
    period[channel] = command ? static_cast<uint16_t>((old & 0x3F0) | (value & 0x0F))
                              : static_cast<uint16_t>((old & 0x00F) | ((value & 0x3F) << 4));
    ApplyPeriod(channel, period[channel]);
  }
}

void SoundGenerator::WriteNoise(uint8_t value) {
  noise = value;
  if (voicesReady) UseVoice(kNoiseChannel, RestartNoise());
}

// Every write restarts the shift register, so the pattern starts over.
SoundVoice* SoundGenerator::RestartNoise() {
  SoundVoice* voice = noiseVoices[(noise & kWhiteNoise) != 0 ? 1 : 0].get();
  voice->SetFrequency(NoiseRate(noise, period[2]));
  voice->SetPosition(0);
  return voice;
}

SoundVoice* SoundGenerator::TuneTone(int channel, uint32_t n) {
  const uint32_t rate = ToneRate(n);
  if (rate == 0) return levelVoices[channel].get();
  toneVoices[channel]->SetFrequency(rate);
  return toneVoices[channel].get();
}

void SoundGenerator::UseVoice(int channel, SoundVoice* voice) {
  SoundVoice*& current = channelVoice[channel];
  if (voice == current) return;
  if (current != nullptr) current->Stop();
  current = voice;
  if (IsChannelPlaying(channel)) {
    ApplyAttenuation(channel, attenuation[channel]);
    PlayVoice(channel, kPlayAttempts);
  }
}

void SoundGenerator::Reset() {
  latchedRegister = 0;
  if (voicesReady) StopAllChannels();
  attenuation.fill(15);
  period.fill(0);
  noise = 0;
  if (!voicesReady) return;
  PointVoices();
  if (soundOn) StartEnabledChannels();
}

void SoundGenerator::PointVoices() {
  for (int channel = 0; channel < 3; ++channel) {
    channelVoice[channel] = TuneTone(channel, period[channel]);
  }
  channelVoice[kNoiseChannel] = RestartNoise();
}

uint32_t SoundGenerator::ToneRate(uint32_t n) {
  n &= 0x3FF;
  if (n == 0) n = 0x400;
  // Integer tone frequency first, then 25 samples per cycle of the square-wave voice.
  const uint32_t rate = (kClock / (32 * n)) * kSamplesPerCycle;
  return rate <= kVoiceRateMax ? rate : 0;
}

uint32_t SoundGenerator::NoiseRate(uint8_t value, uint32_t period2) {
  const uint32_t rate = value & kShiftRateBits;
  uint32_t n = period2 & 0x3FF;
  if (n == 0) n = 0x400;
  // Clock cycles per shift: 512, 1024 or 2048, or one cycle of channel 2's tone.
  const uint64_t cycles = rate == 3 ? 32u * n : 512u << rate;
  return static_cast<uint32_t>((uint64_t{kSamplesPerShift} * kClock + cycles / 2) / cycles);
}

SoundVoice* SoundGenerator::GetChannelVoice(int channel) const {
  return channel >= 0 && channel < kChannels ? channelVoice[channel] : nullptr;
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
  if (!voicesReady || channel < 0 || channel >= 3) return;
  UseVoice(channel, TuneTone(channel, n));
  // Channel 2 clocks the noise at shift rate 3, also while it plays.
  if (channel == 2 && (noise & kShiftRateBits) == kShiftRateBits) {
    channelVoice[kNoiseChannel]->SetFrequency(NoiseRate(noise, n));
  }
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
