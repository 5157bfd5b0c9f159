// SPDX-License-Identifier: MIT
#include "core/controllers/hand_controller.h"

#include <array>

namespace {

struct KeyCode {
  uint32_t key;
  uint8_t code;
};
// The 4-bit code each key drives: "*" is 9 and "#" is 6, as programs decode them.
constexpr std::array<KeyCode, 12> kKeyCodes = {{{ControllerInput::Keypad(0), 10},
                                                {ControllerInput::Keypad(1), 13},
                                                {ControllerInput::Keypad(2), 7},
                                                {ControllerInput::Keypad(3), 12},
                                                {ControllerInput::Keypad(4), 2},
                                                {ControllerInput::Keypad(5), 3},
                                                {ControllerInput::Keypad(6), 14},
                                                {ControllerInput::Keypad(7), 5},
                                                {ControllerInput::Keypad(8), 1},
                                                {ControllerInput::Keypad(9), 11},
                                                {ControllerInput::kStar, 9},
                                                {ControllerInput::kHash, 6}}};
// The Super Action Controller's blue button drives 4 and its purple one 8 (CVBasic's
// keypad table turns them into keys 12 and 13; MAME's driver gives them the same codes).
constexpr std::array<KeyCode, 2> kActionCodes = {
    {{ControllerInput::kBlue, 4}, {ControllerInput::kPurple, 8}}};
constexpr uint8_t kNoKey = 0x0F;

struct DirectionLine {
  uint32_t direction;
  uint8_t bit;
};
constexpr std::array<DirectionLine, 4> kDirectionLines = {{{ControllerInput::kUp, 0x01},
                                                           {ControllerInput::kRight, 0x02},
                                                           {ControllerInput::kDown, 0x04},
                                                           {ControllerInput::kLeft, 0x08}}};

constexpr uint8_t kPulledHigh = 0x30;
constexpr uint8_t kFireBit = 0x40;

}  // namespace

uint8_t HandController::Lines(uint32_t pressed, ControllerMode mode, bool actionButtons) {
  uint8_t lines = kPulledHigh;
  if (mode == ControllerMode::Joystick) {
    for (const DirectionLine& line : kDirectionLines) {
      if ((pressed & line.direction) == 0) lines |= line.bit;
    }
    if ((pressed & ControllerInput::kFireLeft) == 0) lines |= kFireBit;
    return lines;
  }
  uint8_t code = kNoKey;
  for (const KeyCode& key : kKeyCodes) {
    if ((pressed & key.key) != 0) code &= key.code;
  }
  if (actionButtons) {
    for (const KeyCode& key : kActionCodes) {
      if ((pressed & key.key) != 0) code &= key.code;
    }
  }
  if ((pressed & ControllerInput::kFireRight) == 0) lines |= kFireBit;
  return static_cast<uint8_t>(lines | code);
}
