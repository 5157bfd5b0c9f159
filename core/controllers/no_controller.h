// SPDX-License-Identifier: MIT
// An empty port: nothing drives its lines, which the console pulls high (bits 0-6), bit 7
// reading low.
#pragma once

#include "core/controllers/controller.h"

class NoController : public Controller {
 public:
  void SetInput(const ControllerInput&) override {}
  uint8_t Read(ControllerMode mode) override;
  void Reset() override {}
};
