// PLACEHOLDER until the video processor lands: attaches and does nothing.
#pragma once

#include "machine/port_device.h"
#include "video/frame_hook.h"
#include "video/video_display.h"

class VideoProcessor : public PortDevice, public FrameHook, public VideoDisplay {
 public:
  int Attach(int port) override {
    attachedPort = static_cast<uint8_t>(port);
    return 1;
  }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t) override {}
  void Reset() override {}
  bool EndOfFrame(Z80Cpu&) override { return false; }

 private:
  uint8_t attachedPort = 0;
};
