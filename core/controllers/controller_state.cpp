// SPDX-License-Identifier: MIT
// The controllers' part of the machine state: the mode the last port write selected, then
// for each port the type plugged in and that controller's own part (none for a hand
// controller). A state saved with another type in a port loads all the same: its part there
// is read and checked, the controller plugged now keeps its own, without pulses waiting.
// States of format 2 and before have the mode alone, with hand controllers in both ports.
// What the host has pressed is not kept: host input hands it over again before every slice.
#include "core/bus/state_stream.h"
#include "core/controllers/controller_ports.h"
#include "core/controllers/spinner.h"

void ControllerPorts::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  out.U8(static_cast<uint8_t>(mode));
  for (int port = 0; port < kPortCount; ++port) {
    out.U8(static_cast<uint8_t>(types[port]));
    slots[port]->SaveState(out);
  }
  out.End();
}

bool ControllerPorts::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t value = in.U8();
  in.Check(value <= static_cast<uint8_t>(ControllerMode::Joystick),
           "controller mode " + std::to_string(value) + " does not exist");
  std::array<bool, kPortCount> sameType{true, true};
  const bool modeAlone = in.AtSectionEnd();
  for (int port = 0; port < kPortCount && !modeAlone; ++port) {
    const uint8_t type = in.U8();
    std::unique_ptr<Controller> other = CreateController(static_cast<ControllerType>(type));
    if (!in.Check(other != nullptr,
                  "controller type " + std::to_string(type) + " does not exist")) {
      break;
    }
    sameType[port] = static_cast<ControllerType>(type) == types[port];
    (sameType[port] ? *slots[port] : *other).LoadState(in);
  }
  for (int port = 0; port < kPortCount && modeAlone; ++port) {
    sameType[port] = types[port] == ControllerType::Hand;
  }
  if (!in.End() || !in.Applying()) return in.Ok();
  mode = static_cast<ControllerMode>(value);
  for (int port = 0; port < kPortCount; ++port) {
    Spinner* spinner = slots[port]->GetSpinner();
    if (!sameType[port] && spinner != nullptr) spinner->Reset();
  }
  return true;
}
