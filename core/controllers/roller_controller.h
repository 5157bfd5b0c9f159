// SPDX-License-Identifier: MIT
// The Roller Controller: a trackball in a unit that takes both controller ports, with both
// hand controllers plugged into it and buttons of its own that press their fire buttons.
// Each port carries its hand controller and one of the trackball's axes as a spinner (see
// Spinner): X on port 1, Y on port 2, up counted forward. So it is plugged into both ports
// together (ChooseControllerType), and host input hands each port the pulses of its axis.
#pragma once

#include "core/controllers/controller.h"
#include "core/controllers/spinner.h"

class RollerController : public Controller {
 public:
  void SetInput(const ControllerInput& input) override;
  uint8_t Read(ControllerMode mode) override;
  void Reset() override;
  void SaveState(StateWriter& out) const override { axis.SaveState(out); }
  void LoadState(StateReader& in) override { axis.LoadState(in); }
  Spinner* GetSpinner() override { return &axis; }

 private:
  uint32_t pressed = 0;
  Spinner axis;
};
