#include "frontends/libretro/pad_input.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int16_t kStickThreshold = 0x4000;  // half way, as the desktop's joystick rule

struct KeyboardKey {
  unsigned key[2];  // controller 1's, controller 2's
  int button;
};
constexpr std::array<KeyboardKey, 12> kKeyboardKeys = {{
    {{RETROK_0, RETROK_KP0}, 1},
    {{RETROK_1, RETROK_KP1}, 2},
    {{RETROK_2, RETROK_KP2}, 3},
    {{RETROK_3, RETROK_KP3}, 4},
    {{RETROK_4, RETROK_KP4}, 5},
    {{RETROK_5, RETROK_KP5}, 6},
    {{RETROK_6, RETROK_KP6}, 7},
    {{RETROK_7, RETROK_KP7}, 8},
    {{RETROK_8, RETROK_KP8}, 9},
    {{RETROK_9, RETROK_KP9}, 10},
    {{RETROK_MINUS, RETROK_KP_MULTIPLY}, ControllerDevice::kStarButton},
    {{RETROK_EQUALS, RETROK_KP_MINUS}, ControllerDevice::kHashButton},
}};

int Direction(bool up, bool down, bool left, bool right) {
  // Up wins over down and left over right, as the desktop's keyboard rule has it.
  const int vertical = up ? 1 : (down ? 2 : 0);
  static constexpr std::array<int, 3> kAlone = {ControllerDevice::kCentred, ControllerDevice::kUp,
                                                ControllerDevice::kDown};
  static constexpr std::array<int, 3> kWithLeft = {
      ControllerDevice::kLeft, ControllerDevice::kUpLeft, ControllerDevice::kDownLeft};
  static constexpr std::array<int, 3> kWithRight = {
      ControllerDevice::kRight, ControllerDevice::kUpRight, ControllerDevice::kDownRight};
  if (left) return kWithLeft[vertical];
  if (right) return kWithRight[vertical];
  return kAlone[vertical];
}

void PollController(retro_input_state_t inputState, const CoreOptions& options,
                    ControllerDevice& controllers, unsigned port) {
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
  controllers.SetDirection(static_cast<int>(port), Direction(up, down, left, right));

  int button = ControllerDevice::kNoButton;
  if (pad(RETRO_DEVICE_ID_JOYPAD_B)) {
    button = ControllerDevice::kJoystickFire;
  } else if (pad(RETRO_DEVICE_ID_JOYPAD_A)) {
    button = ControllerDevice::kKeypadFire;
  } else {
    // Key codes 1-10 are the digits 0-9, then "#" (11) and "*" (12): the lowest code wins.
    for (int b = 0; b < kKeypadPadButtons; ++b) {
      const int key = options.padKeys[b];
      if (key != ControllerDevice::kNoButton && pad(kKeypadPadButtonIds[b]) &&
          (button == ControllerDevice::kNoButton || key < button)) {
        button = key;
      }
    }
    for (const KeyboardKey& key : kKeyboardKeys) {
      if ((button == ControllerDevice::kNoButton || key.button < button) &&
          inputState(0, RETRO_DEVICE_KEYBOARD, 0, key.key[port]) != 0) {
        button = key.button;
      }
    }
  }
  controllers.SetButton(static_cast<int>(port), button);
}

}  // namespace

static_assert(ControllerDevice::kHashButton < ControllerDevice::kStarButton,
              "the lowest code wins: '#' before '*'");

void PollControllers(retro_input_state_t inputState, const CoreOptions& options,
                     ControllerDevice& controllers) {
  if (inputState == nullptr) return;
  PollController(inputState, options, controllers, 0);
  PollController(inputState, options, controllers, 1);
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
      if (options.padKeys[b] == ControllerDevice::kNoButton) continue;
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
