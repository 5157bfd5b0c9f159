// SPDX-License-Identifier: MIT
// The driving controller (Expansion Module #2): a steering wheel, which is a spinner (see
// Spinner), and a gas pedal, a switch on the joystick side's fire line (bit 6 in joystick
// mode, low while pressed). It has no joystick and no keypad: those lines read high in both
// modes. Its games take their options from the hand controller in port 2.
#pragma once

#include "core/controllers/controller.h"
#include "core/controllers/spinner.h"

class DrivingController : public Controller {
 public:
  void SetInput(const ControllerInput& input) override;
  uint8_t Read(ControllerMode mode) override;
  void Reset() override;
  void SaveState(StateWriter& out) const override { wheel.SaveState(out); }
  void LoadState(StateReader& in) override { wheel.LoadState(in); }
  Spinner* GetSpinner() override { return &wheel; }

 private:
  bool pedal = false;
  Spinner wheel;
};
