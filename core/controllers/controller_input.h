// SPDX-License-Identifier: MIT
// What the host has pressed on one controller, as a plain record: host input (the desktop's
// keyboard and joysticks, the runner's script, the libretro pad) fills one per controller
// before every slice and the ports hand it to the controller plugged in. The record names
// every input any controller type has; each type reads the ones it has and ignores the rest.
// Which inputs a host sets together (one key at a time, say) is the host's policy, not the
// record's.
#pragma once

#include <cstdint>

struct ControllerInput {
  // Bits of `pressed`.
  static constexpr uint32_t kUp = 1u << 0;
  static constexpr uint32_t kDown = 1u << 1;
  static constexpr uint32_t kLeft = 1u << 2;
  static constexpr uint32_t kRight = 1u << 3;
  // The fire buttons as programs read them: the left one in joystick mode, the right one in
  // keypad mode.
  static constexpr uint32_t kFireLeft = 1u << 4;
  static constexpr uint32_t kFireRight = 1u << 5;
  static constexpr uint32_t kKeypad0 = 1u << 6;  // bits 6-15: the digits 0-9, see Keypad
  static constexpr uint32_t kStar = 1u << 16;
  static constexpr uint32_t kHash = 1u << 17;
  // The two extra buttons of a four-button controller, and a driving controller's pedal.
  static constexpr uint32_t kPurple = 1u << 18;
  static constexpr uint32_t kBlue = 1u << 19;
  static constexpr uint32_t kPedal = 1u << 20;

  static constexpr uint32_t kDirections = kUp | kDown | kLeft | kRight;

  // The bit of keypad digit `digit` (0-9).
  static constexpr uint32_t Keypad(int digit) { return kKeypad0 << digit; }

  uint32_t pressed = 0;
  // Pulses of the port's spinner since the last input, positive for a turn forward (right,
  // or up for the trackball's Y on port 2), for the types with a spinner.
  int32_t spin = 0;

  friend bool operator==(const ControllerInput&, const ControllerInput&) = default;
};
