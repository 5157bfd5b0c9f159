// SPDX-License-Identifier: MIT
#include "core/controllers/no_controller.h"

namespace {

constexpr uint8_t kPulledHigh = 0x7F;

}  // namespace

uint8_t NoController::Read(ControllerMode) {
  return kPulledHigh;
}
