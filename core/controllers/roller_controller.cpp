// SPDX-License-Identifier: MIT
#include "core/controllers/roller_controller.h"

#include "core/controllers/hand_controller.h"

void RollerController::SetInput(const ControllerInput& input) {
  pressed = input.pressed;
  axis.Add(input.spin);
}

uint8_t RollerController::Read(ControllerMode mode) {
  return axis.Over(HandController::Lines(pressed, mode), mode == ControllerMode::Joystick);
}

void RollerController::Reset() {
  pressed = 0;
  axis.Reset();
}
