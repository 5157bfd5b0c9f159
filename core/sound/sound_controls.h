// The user interface's sound switches over both sound chips: the console's generator
// answers them; the Super Game Module's AY-3-8910 follows the sound switch and the master
// level (its channels have no switches of their own).
#pragma once

#include "core/sound/ay8910.h"
#include "core/sound/sound_control.h"

class SoundControls final : public SoundControl {
 public:
  SoundControls(SoundControl& consoleSound, Ay8910& moduleSound)
      : console(consoleSound), module(moduleSound) {}

  int IsSoundAvailable() override { return console.IsSoundAvailable(); }
  int SetSoundOn(int on) override {
    module.SetSoundOn(on != 0);
    return console.SetSoundOn(on);
  }
  int SetVolumeLevel(int level) override {
    module.SetVolumeLevel(level);
    return console.SetVolumeLevel(level);
  }
  int SetChannelEnabled(int channel, int enabled) override {
    return console.SetChannelEnabled(channel, enabled);
  }

 private:
  SoundControl& console;
  Ay8910& module;
};
