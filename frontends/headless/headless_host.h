// SPDX-License-Identifier: MIT
// What the headless runner puts where the desktop program has its window, sound device
// and keyboard: the recorded sound, a key-state table fed from the script, PNG and WAV files,
// and a listener on the port the open boot ROM reports its missing entries on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/bus/port_device.h"
#include "core/machine/console_machine.h"
#include "frontends/headless/headless_runner.h"
#include "frontends/headless/input_script.h"
#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"

// Each jump-table entry the open boot ROM does not provide writes its slot number k to
// this port (decoded by no console device) and returns; the entry sits at 0x1F61 + 3 k.
class OsStubListener : public PortDevice {
 public:
  static constexpr uint8_t kPort = 0x0F;
  static constexpr std::array<PortRange, 1> kPorts = {{{kPort, 1, PortDirection::Out}}};
  static constexpr uint16_t kJumpTable = 0x1F61;

  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t slot) override {
    if (calls++ == 0) first = static_cast<uint16_t>(kJumpTable + 3 * slot);
  }
  // The counts cover the whole run, across console resets.
  void Reset() override {}

  uint32_t calls = 0;
  uint16_t first = 0;
};

struct HeadlessRunner::Host {
  // After the machine is set up: listens for the boot ROM's reports of entries it does not
  // provide.
  bool ListenForOsStubs(ConsoleMachine& machine);
  void SetInput(int controller, ScriptInput input, bool down);
  // Pulses of the controller's spinner, handed over at the next poll.
  void Turn(int controller, int32_t pulses);
  void PollInput(ConsoleMachine& machine);
  bool WriteVram(ConsoleMachine& machine, const std::string& path);
  bool WriteRam(ConsoleMachine& machine, const std::string& path);
  bool WriteAudio(const std::string& path);

  KeyboardState keyboard;
  HostInput input{&keyboard, nullptr};
  OsStubListener osStubs;
  // The sound mixed so far, when it is recorded or hashed.
  std::vector<int16_t> samples;
};
