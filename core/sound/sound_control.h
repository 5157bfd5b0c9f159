// The user interface's view of the sound generator: availability, the sound switch, the
// master volume level and the per-channel switches.
#pragma once

class SoundControl {
 public:
  // Non-zero when the voices exist (an audio output was opened and all voices were built).
  virtual int IsSoundAvailable() = 0;
  // Non-zero switches sound on, 0 off. Returns 1.
  virtual int SetSoundOn(int on) = 0;
  // Master reduction in 1 dB steps, clamped to 0-28. Returns the previous level.
  virtual int SetVolumeLevel(int level) = 0;
  // Channels 0-2 are the tones, 3 the noise. Returns the previous value, 0 for a channel
  // outside 0-3.
  virtual int SetChannelEnabled(int channel, int enabled) = 0;

 protected:
  ~SoundControl() = default;
};
