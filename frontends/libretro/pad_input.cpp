// SPDX-License-Identifier: MIT
#include "frontends/libretro/pad_input.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int16_t kStickThreshold = 0x4000;  // half way, as the desktop's joystick rule

struct KeyboardKey {
  unsigned key[2];  // controller 1's, controller 2's
  uint32_t input;
};
constexpr std::array<KeyboardKey, 12> kKeyboardKeys = {{
    {{RETROK_0, RETROK_KP0}, ControllerInput::Keypad(0)},
    {{RETROK_1, RETROK_KP1}, ControllerInput::Keypad(1)},
    {{RETROK_2, RETROK_KP2}, ControllerInput::Keypad(2)},
    {{RETROK_3, RETROK_KP3}, ControllerInput::Keypad(3)},
    {{RETROK_4, RETROK_KP4}, ControllerInput::Keypad(4)},
    {{RETROK_5, RETROK_KP5}, ControllerInput::Keypad(5)},
    {{RETROK_6, RETROK_KP6}, ControllerInput::Keypad(6)},
    {{RETROK_7, RETROK_KP7}, ControllerInput::Keypad(7)},
    {{RETROK_8, RETROK_KP8}, ControllerInput::Keypad(8)},
    {{RETROK_9, RETROK_KP9}, ControllerInput::Keypad(9)},
    {{RETROK_MINUS, RETROK_KP_MULTIPLY}, ControllerInput::kStar},
    {{RETROK_EQUALS, RETROK_KP_PERIOD}, ControllerInput::kHash},
}};

uint32_t Directions(bool up, bool down, bool left, bool right) {
  // Up wins over down and left over right, as the desktop's keyboard rule has it.
  uint32_t directions = 0;
  if (up) {
    directions = ControllerInput::kUp;
  } else if (down) {
    directions = ControllerInput::kDown;
  }
  if (left) {
    directions |= ControllerInput::kLeft;
  } else if (right) {
    directions |= ControllerInput::kRight;
  }
  return directions;
}

// Which of two pressed keys the controller takes: the digits 0-9 in order, then "#", then
// "*".
int KeyRank(uint32_t key) {
  if (key == ControllerInput::kHash) return 10;
  if (key == ControllerInput::kStar) return 11;
  for (int digit = 0; digit <= 9; ++digit) {
    if (key == ControllerInput::Keypad(digit)) return digit;
  }
  return 12;
}

bool Before(uint32_t key, uint32_t chosen) {
  return chosen == 0 || KeyRank(key) < KeyRank(chosen);
}

void PollController(retro_input_state_t inputState, bool bitmasks, const CoreOptions& options,
                    ControllerPorts& ports, unsigned port) {
  const auto buttons = static_cast<uint16_t>(
      bitmasks ? inputState(port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK) : 0);
  const auto pad = [&](unsigned id) {
    return bitmasks ? (buttons >> id & 1) != 0 : inputState(port, RETRO_DEVICE_JOYPAD, 0, id) != 0;
  };
  const auto stick = [&](unsigned index, unsigned axis) {
    return inputState(port, RETRO_DEVICE_ANALOG, index, axis);
  };
  const int16_t x = stick(RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  const int16_t y = stick(RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
  const bool up = pad(RETRO_DEVICE_ID_JOYPAD_UP) || y <= -kStickThreshold;
  const bool down = pad(RETRO_DEVICE_ID_JOYPAD_DOWN) || y >= kStickThreshold;
  const bool left = pad(RETRO_DEVICE_ID_JOYPAD_LEFT) || x <= -kStickThreshold;
  const bool right = pad(RETRO_DEVICE_ID_JOYPAD_RIGHT) || x >= kStickThreshold;
  ControllerInput input;
  input.pressed = Directions(up, down, left, right);

  uint32_t button = 0;
  if (pad(RETRO_DEVICE_ID_JOYPAD_B)) {
    button = ControllerInput::kFireLeft;
  } else if (pad(RETRO_DEVICE_ID_JOYPAD_A)) {
    button = ControllerInput::kFireRight;
  } else {
    for (int b = 0; b < kKeypadPadButtons; ++b) {
      const uint32_t key = options.padKeys[b];
      if (key != 0 && pad(kKeypadPadButtonIds[b]) && Before(key, button)) button = key;
    }
    const int16_t rx = stick(RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_X);
    const int16_t ry = stick(RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_Y);
    const std::array<bool, kKeypadStickDirections> pushed = {
        rx <= -kStickThreshold, rx >= kStickThreshold, ry <= -kStickThreshold,
        ry >= kStickThreshold};
    for (int d = 0; d < kKeypadStickDirections; ++d) {
      const uint32_t key = options.stickKeys[d];
      if (key != 0 && pushed[d] && Before(key, button)) button = key;
    }
    for (const KeyboardKey& key : kKeyboardKeys) {
      if (Before(key.input, button) &&
          inputState(0, RETRO_DEVICE_KEYBOARD, 0, key.key[port]) != 0) {
        button = key.input;
      }
    }
  }
  input.pressed |= button;
  ports.SetInput(static_cast<int>(port), input);
}

}  // namespace

void PollControllers(retro_input_state_t inputState, bool bitmasks, const CoreOptions& options,
                     ControllerPorts& ports) {
  if (inputState == nullptr) return;
  PollController(inputState, bitmasks, options, ports, 0);
  PollController(inputState, bitmasks, options, ports, 1);
}

const retro_input_descriptor* InputDescriptors(const CoreOptions& options) {
  static std::vector<retro_input_descriptor> descriptors;
  // "Keypad 9 / Keypad 0": what an axis's two directions press, per port and axis.
  static std::array<std::string, 4> stickTexts;
  descriptors.clear();
  for (unsigned port = 0; port < 2; ++port) {
    const auto add = [&](unsigned device, unsigned index, unsigned id, const char* text) {
      descriptors.push_back({port, device, index, id, text});
    };
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Left fire");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Right fire");
    for (int b = 0; b < kKeypadPadButtons; ++b) {
      if (options.padKeys[b] == 0) continue;
      add(RETRO_DEVICE_JOYPAD, 0, kKeypadPadButtonIds[b], KeypadKeyName(options.padKeys[b]));
    }
    add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X,
        "Joystick X");
    add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y,
        "Joystick Y");
    for (unsigned axis = 0; axis < 2; ++axis) {
      const uint32_t minus = options.stickKeys[2 * axis];
      const uint32_t plus = options.stickKeys[2 * axis + 1];
      if (minus == 0 && plus == 0) continue;
      std::string& text = stickTexts[2 * port + axis];
      text = std::string(KeypadKeyName(minus)) + " / " + KeypadKeyName(plus);
      add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT,
          axis == 0 ? RETRO_DEVICE_ID_ANALOG_X : RETRO_DEVICE_ID_ANALOG_Y, text.c_str());
    }
  }
  descriptors.push_back({0, 0, 0, 0, nullptr});
  return descriptors.data();
}
