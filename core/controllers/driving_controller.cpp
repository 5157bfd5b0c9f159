// SPDX-License-Identifier: MIT
#include "core/controllers/driving_controller.h"

namespace {

constexpr uint8_t kIdleLines = 0x4F;  // no direction or key, fire line high
constexpr uint8_t kPedalLine = 0x40;

}  // namespace

void DrivingController::SetInput(const ControllerInput& input) {
  pedal = (input.pressed & ControllerInput::kPedal) != 0;
  wheel.Add(input.spin);
}

uint8_t DrivingController::Read(ControllerMode mode) {
  const bool joystick = mode == ControllerMode::Joystick;
  uint8_t lines = kIdleLines;
  if (joystick && pedal) lines = static_cast<uint8_t>(lines & ~kPedalLine);
  return static_cast<uint8_t>(lines | wheel.Lines(joystick));
}

void DrivingController::Reset() {
  pedal = false;
  wheel.Reset();
}
