// PLACEHOLDER until the sound generator lands.
#pragma once

#include "machine/port_device.h"
#include "sound/sound_control.h"

class SoundGenerator : public PortDevice, public SoundControl {
 public:
  int Attach(int port) override {
    attachedPort = static_cast<uint8_t>(port);
    return 1;
  }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t) override {}
  void Reset() override {}
  int Open() { return 1; }
  int SetSoundOn(int) { return 0; }

 private:
  uint8_t attachedPort = 0;
};
