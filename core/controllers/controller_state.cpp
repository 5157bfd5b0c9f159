// SPDX-License-Identifier: MIT
// The controllers' part of the machine state: the mode the last port write selected, then
// each plugged controller's own part (none for a hand controller). What the host has
// pressed is not kept: host input hands it over again before every slice.
#include "core/bus/state_stream.h"
#include "core/controllers/controller_ports.h"

void ControllerPorts::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  out.U8(static_cast<uint8_t>(mode));
  for (const auto& slot : slots) slot->SaveState(out);
  out.End();
}

bool ControllerPorts::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t value = in.U8();
  in.Check(value <= static_cast<uint8_t>(ControllerMode::Joystick),
           "controller mode " + std::to_string(value) + " does not exist");
  for (const auto& slot : slots) slot->LoadState(in);
  if (!in.End() || !in.Applying()) return in.Ok();
  mode = static_cast<ControllerMode>(value);
  return true;
}
