// SPDX-License-Identifier: MIT
#include "core/controllers/super_action_controller.h"

#include "core/controllers/hand_controller.h"

// Keeps the latest button bits but adds spin pulses to those already in the roller, whose bits
// replace the hand controller's at each read.
void SuperActionController::SetInput(const ControllerInput& input) {
  pressed = input.pressed;
  roller.Add(input.spin);
}

uint8_t SuperActionController::Read(ControllerMode mode) {
  return roller.Over(HandController::Lines(pressed, mode, true), mode == ControllerMode::Joystick);
}

void SuperActionController::Reset() {
  pressed = 0;
  roller.Reset();
}
