// SPDX-License-Identifier: MIT
#include "core/controllers/super_action_controller.h"

#include "core/controllers/hand_controller.h"

namespace {

constexpr uint8_t kSpinnerLines = 0xB0;

}  // namespace

void SuperActionController::SetInput(const ControllerInput& input) {
  pressed = input.pressed;
  roller.Add(input.spin);
}

uint8_t SuperActionController::Read(ControllerMode mode) {
  const uint8_t hand = HandController::Lines(pressed, mode, true);
  return static_cast<uint8_t>((hand & ~kSpinnerLines) |
                              roller.Lines(mode == ControllerMode::Joystick));
}

void SuperActionController::Reset() {
  pressed = 0;
  roller.Reset();
}
