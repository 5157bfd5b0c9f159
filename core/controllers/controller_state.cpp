// The controllers' part of the machine state: the mode the last port write selected. The
// state words are the host's input, written again before every slice.
#include "core/bus/state_stream.h"
#include "core/controllers/controller_device.h"

void ControllerDevice::SaveState(StateWriter& out) const {
  out.Begin("CTRL");
  out.U8(static_cast<uint8_t>(mode));
  out.End();
}

bool ControllerDevice::LoadState(StateReader& in) {
  if (!in.Begin("CTRL", "the controllers' state")) return false;
  const uint8_t value = in.U8();
  in.Check(value <= static_cast<uint8_t>(ControllerMode::Joystick),
           "controller mode " + std::to_string(value) + " does not exist");
  if (!in.End() || !in.Applying()) return in.Ok();
  mode = static_cast<ControllerMode>(value);
  return true;
}
