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
    {{RETROK_EQUALS, RETROK_KP_MINUS}, ControllerInput::kHash},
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

void PollController(retro_input_state_t inputState, const CoreOptions& options,
                    ControllerPorts& ports, unsigned port) {
  const auto pad = [&](unsigned id) { return inputState(port, RETRO_DEVICE_JOYPAD, 0, id) != 0; };
  const auto stick = [&](unsigned axis) {
    return inputState(port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, axis);
  };
  const int16_t x = stick(RETRO_DEVICE_ID_ANALOG_X);
  const int16_t y = stick(RETRO_DEVICE_ID_ANALOG_Y);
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

void PollControllers(retro_input_state_t inputState, const CoreOptions& options,
                     ControllerPorts& ports) {
  if (inputState == nullptr) return;
  PollController(inputState, options, ports, 0);
  PollController(inputState, options, ports, 1);
}

const retro_input_descriptor* InputDescriptors(const CoreOptions& options) {
  static std::vector<retro_input_descriptor> descriptors;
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
  }
  descriptors.push_back({0, 0, 0, 0, nullptr});
  return descriptors.data();
}
