// SPDX-License-Identifier: MIT
#include "core/controllers/roller_controller.h"

#include "core/controllers/hand_controller.h"

namespace {

constexpr uint8_t kSpinnerLines = 0xB0;

}  // namespace

void RollerController::SetInput(const ControllerInput& input) {
  pressed = input.pressed;
  axis.Add(input.spin);
}

uint8_t RollerController::Read(ControllerMode mode) {
  const uint8_t hand = HandController::Lines(pressed, mode);
  return static_cast<uint8_t>((hand & ~kSpinnerLines) |
                              axis.Lines(mode == ControllerMode::Joystick));
}

void RollerController::Reset() {
  pressed = 0;
  axis.Reset();
}
