// SPDX-License-Identifier: MIT
// The console's own hand controller: an eight-way joystick with a fire button on each side
// and a twelve-key keypad.
//
// Joystick mode: up, right, down and left in bits 0-3 and the left fire button in bit 6,
// active low. Keypad mode: the keypad's 4-bit code in bits 0-3 (15 for none) and the right
// fire button in bit 6, active low. Either way bits 4 and 5 are pulled high and bit 7 is
// not driven. The two fire buttons are lines of their own, read apart from the rest. The
// keypad is a matrix on the four code lines: each key pulls low the lines its code has at
// 0, so several keys held together read as the AND of their codes (two keys may so read as
// a third), which is what the console gives.
#pragma once

#include "core/controllers/controller.h"

class HandController : public Controller {
 public:
  void SetInput(const ControllerInput& input) override { pressed = input.pressed; }
  uint8_t Read(ControllerMode mode) override { return Lines(pressed, mode); }
  void Reset() override { pressed = 0; }

  // Bits 0-6 of a hand controller's byte in `mode` for what is pressed, bits 4 and 5 high.
  // With `actionButtons`, the Super Action Controller's purple and blue buttons, which sit
  // on the keypad's lines with codes of their own, are read too.
  static uint8_t Lines(uint32_t pressed, ControllerMode mode, bool actionButtons = false);

 private:
  uint32_t pressed = 0;
};
