// SPDX-License-Identifier: MIT
// The Super Action Controller: the hand controller's joystick and keypad in a grip with four
// buttons and a speed roller. Yellow is the left fire button (bit 6 in joystick mode),
// orange the right one (bit 6 in keypad mode); purple and blue sit on the keypad's lines
// with codes of their own (8 and 4, see HandController::Lines). The speed roller is a
// spinner (see Spinner): its pulses show in bits 4, 5 and 7.
#pragma once

#include "core/controllers/controller.h"
#include "core/controllers/spinner.h"

class SuperActionController : public Controller {
 public:
  void SetInput(const ControllerInput& input) override;
  uint8_t Read(ControllerMode mode) override;
  void Reset() override;
  void SaveState(StateWriter& out) const override { roller.SaveState(out); }
  void LoadState(StateReader& in) override { roller.LoadState(in); }
  Spinner* GetSpinner() override { return &roller; }

 private:
  uint32_t pressed = 0;
  Spinner roller;
};
