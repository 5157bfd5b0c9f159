// SPDX-License-Identifier: MIT
// The console's two controller ports as the Z80 sees them, and what is plugged into them.
//
// Input ports 0xE0-0xFF return one port's byte (bit 1 of the port number picks the port);
// a write to 0x80-0x9F selects keypad mode and a write to 0xC0-0xDF joystick mode for both
// ports, whatever the value. The mode is the ports' own state; each slot holds a Controller
// (a hand controller in both from the start) that drives its port's byte in that mode. Host
// input hands each port's controller a ControllerInput between emulation slices through
// SetInput; the CPU only reads the bytes and selects the mode. The spinners' pulses are
// events of the machine's run: it spreads what host input handed over when a run starts
// (SchedulePulses), runs to the next event (NextPulseEvent) and applies it there
// (RunPulseEvents), pulling the maskable interrupt for each pulse.
//
// Threads: one owner at a time, as the machine's chips: the thread that may call
// ConsoleMachine::Run, or host input polling under the same lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/controllers/controller.h"
#include "core/controllers/controller_input.h"
#include "core/controllers/controller_types.h"

class ControllerPorts : public PortDevice {
 public:
  static constexpr StateSection kStateSection{"CTRL", "the controllers' state"};
  // Reading either port; writing selects keypad mode (0x80) or joystick mode (0xC0).
  static constexpr std::array<PortRange, 3> kPorts = {{{0xE0, 32, PortDirection::In},
                                                       {0x80, 32, PortDirection::Out},
                                                       {0xC0, 32, PortDirection::Out}}};
  static constexpr int kPortCount = 2;

  ControllerPorts();

  int Attach(int port) override;
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  // Keypad mode, and every controller back to nothing pressed.
  void Reset() override;

  // Plugs a new controller of `type` into `port` (0 or 1) in place of the one there, with
  // nothing pressed. False, and nothing changes, for a port or type out of range. (The
  // Roller Controller goes into both ports: see ChooseControllerType.)
  bool Plug(int port, ControllerType type);
  // The same with a controller made elsewhere, its state kept as that of a type `as`; null
  // is refused.
  bool Plug(int port, std::unique_ptr<Controller> controller,
            ControllerType as = ControllerType::Hand);
  ControllerType GetType(int port) const { return types[port & 1]; }

  // Hands `port`'s controller what the host has pressed; ignored for a port out of range.
  void SetInput(int port, const ControllerInput& input);
  // The last input handed to `port` (0 or 1), nothing pressed after a reset or a plug.
  const ControllerInput& GetInput(int port) const { return inputs[port & 1]; }

  // The spinners' pulses (see Spinner): spreads those handed over since the last call over
  // `span` cycles from `now`; the cycle of the earliest event of either port, false when
  // there is none; applies every event due at `now`, true when a pulse came, which pulls the
  // maskable interrupt.
  void SchedulePulses(uint32_t now, uint32_t span);
  bool NextPulseEvent(uint32_t now, uint32_t& at) const;
  bool RunPulseEvents(uint32_t now);

  ControllerMode GetMode() const { return mode; }
  uint8_t GetAttachedPort() const { return attachedPort; }

  // The controllers' part of the machine state (controller_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

 private:
  uint8_t attachedPort = 0;
  ControllerMode mode = ControllerMode::Keypad;
  std::array<std::unique_ptr<Controller>, kPortCount> slots;
  std::array<ControllerType, kPortCount> types{ControllerType::Hand, ControllerType::Hand};
  std::array<ControllerInput, kPortCount> inputs{};
};
