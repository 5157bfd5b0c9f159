// PLACEHOLDER until the controller device lands.
#pragma once

#include "machine/port_device.h"

class ControllerDevice : public PortDevice {
 public:
  int Attach(int port) override {
    attachedPort = static_cast<uint8_t>(port);
    return 1;
  }
  // Every read gives 0xFF, all eight bits set, whatever the port number and whatever was written
  // or reset before it.
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t) override {}
  void Reset() override {}

 private:
  uint8_t attachedPort = 0;
};
