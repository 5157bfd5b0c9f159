// SPDX-License-Identifier: MIT
// The console's own hand controller: an eight-way joystick with a fire button on each side
// and a twelve-key keypad.
//
// Joystick mode: up, right, down and left in bits 0-3 and the left fire button in bit 6,
// active low. Keypad mode: the pressed key's 4-bit code in bits 0-3 (15 for none) and the
// right fire button in bit 6, active low. Either way bits 4 and 5 are pulled high and bit 7
// is not driven. One key is read at a time; with several pressed, the first of the digits
// 0-9, "*", "#" (host input sends one).
#pragma once

#include "core/controllers/controller.h"

class HandController : public Controller {
 public:
  void SetInput(const ControllerInput& input) override { pressed = input.pressed; }
  uint8_t Read(ControllerMode mode) override;
  void Reset() override { pressed = 0; }

 private:
  uint32_t pressed = 0;
};
