// SPDX-License-Identifier: MIT
// The user interface's view of the machine's sound: availability, the sound switch, the
// master volume level and the channel switches of both chips.
#pragma once

class SoundControl {
 public:
  // The console chip's channels are 0-3 (tones 0-2, noise 3); the module chip's tones and
  // noise have a switch each.
  static constexpr int kModuleTones = 4;
  static constexpr int kModuleNoise = 5;
  static constexpr int kSwitches = 6;

  // Non-zero when the machine makes sound for an output.
  virtual int IsSoundAvailable() = 0;
  // Non-zero switches sound on, 0 off. Returns 1.
  virtual int SetSoundOn(int on) = 0;
  // Master reduction in 1 dB steps, clamped to 0-28. Returns the previous level.
  virtual int SetVolumeLevel(int level) = 0;
  // A channel switch, 0 to kSwitches - 1. Returns the previous value, 0 for another
  // channel.
  virtual int SetChannelEnabled(int channel, int enabled) = 0;

 protected:
  ~SoundControl() = default;
};
