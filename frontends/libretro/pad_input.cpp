// SPDX-License-Identifier: MIT
#include "frontends/libretro/pad_input.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int16_t kStickThreshold = 0x4000;  // half way, as the desktop's joystick rule
constexpr int32_t kStickDeadZone = 0x1000;
constexpr int32_t kFullDeflection = 0x8000;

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

// The device numbers of the types, in the order of ControllerType.
constexpr std::array<unsigned, 5> kDevices = {
    RETRO_DEVICE_JOYPAD, RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 1),
    RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 2), RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 3),
    RETRO_DEVICE_NONE};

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

// A stick's deflection past the dead zone, as pulses of this frame with the rest carried.
int32_t StickPulses(int32_t deflection, int32_t& rest) {
  if (std::abs(deflection) < kStickDeadZone) {
    rest = 0;
    return 0;
  }
  const int32_t total = rest + deflection * PadSpinners::kSpinnerRate;
  rest = total % kFullDeflection;
  return total / kFullDeflection;
}

int32_t MousePulses(int32_t units, int32_t& rest) {
  const int32_t total = rest + units;
  rest = total % PadSpinners::kMouseUnitsPerPulse;
  return total / PadSpinners::kMouseUnitsPerPulse;
}

// One port's inputs; with `bitmasks` the front end answers every button in one call.
class Pad {
 public:
  Pad(retro_input_state_t inputState, unsigned port, bool bitmasks = false)
      : inputState(inputState), port(port), bitmasks(bitmasks) {
    if (bitmasks) {
      buttons = static_cast<uint16_t>(
          inputState(port, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
    }
  }
  bool Button(unsigned id) const {
    return bitmasks ? (buttons >> id & 1) != 0 : inputState(port, RETRO_DEVICE_JOYPAD, 0, id) != 0;
  }
  int16_t Stick(unsigned index, unsigned axis) const {
    return inputState(port, RETRO_DEVICE_ANALOG, index, axis);
  }
  int16_t Mouse(unsigned axis) const { return inputState(port, RETRO_DEVICE_MOUSE, 0, axis); }
  bool Key(unsigned key) const { return inputState(0, RETRO_DEVICE_KEYBOARD, 0, key) != 0; }

 private:
  retro_input_state_t inputState;
  unsigned port;
  bool bitmasks;
  uint16_t buttons = 0;
};

// The spinner's pulses of `port` for this frame.
int32_t SpinnerPulses(retro_input_state_t inputState, bool bitmasks, ControllerType type,
                      unsigned port, PadSpinners& spinners) {
  if (type == ControllerType::Roller) {
    // The trackball is one, driven from port 0: its X turns port 0, its Y port 1.
    const Pad first(inputState, 0);
    const bool x = port == 0;
    const int32_t stick = first.Stick(RETRO_DEVICE_INDEX_ANALOG_RIGHT,
                                      x ? RETRO_DEVICE_ID_ANALOG_X : RETRO_DEVICE_ID_ANALOG_Y);
    const int32_t mouse = first.Mouse(x ? RETRO_DEVICE_ID_MOUSE_X : RETRO_DEVICE_ID_MOUSE_Y);
    return StickPulses(x ? stick : -stick, spinners.stickRest[port]) +
           MousePulses(x ? mouse : -mouse, spinners.mouseRest[port]);
  }
  const Pad pad(inputState, port, bitmasks);
  int32_t deflection = pad.Stick(RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_X);
  if (type == ControllerType::Driving) {
    deflection = pad.Stick(RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
    if (pad.Button(RETRO_DEVICE_ID_JOYPAD_LEFT)) deflection = -kFullDeflection;
    if (pad.Button(RETRO_DEVICE_ID_JOYPAD_RIGHT)) deflection = kFullDeflection - 1;
  }
  return StickPulses(deflection, spinners.stickRest[port]) +
         MousePulses(pad.Mouse(RETRO_DEVICE_ID_MOUSE_X), spinners.mouseRest[port]);
}

void PollController(retro_input_state_t inputState, bool bitmasks, const CoreOptions& options,
                    ControllerPorts& ports, unsigned port, PadSpinners& spinners) {
  const ControllerType type = ports.GetType(static_cast<int>(port));
  const Pad pad(inputState, port, bitmasks);
  const int16_t x = pad.Stick(RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  const int16_t y = pad.Stick(RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
  const bool up = pad.Button(RETRO_DEVICE_ID_JOYPAD_UP) || y <= -kStickThreshold;
  const bool down = pad.Button(RETRO_DEVICE_ID_JOYPAD_DOWN) || y >= kStickThreshold;
  const bool left = pad.Button(RETRO_DEVICE_ID_JOYPAD_LEFT) || x <= -kStickThreshold;
  const bool right = pad.Button(RETRO_DEVICE_ID_JOYPAD_RIGHT) || x >= kStickThreshold;
  ControllerInput input;
  input.pressed = Directions(up, down, left, right);
  if (pad.Button(RETRO_DEVICE_ID_JOYPAD_B)) input.pressed |= ControllerInput::kFireLeft;
  if (pad.Button(RETRO_DEVICE_ID_JOYPAD_A)) input.pressed |= ControllerInput::kFireRight;
  const bool action = type == ControllerType::SuperAction;
  for (int b = 0; b < kKeypadPadButtons; ++b) {
    const unsigned id = kKeypadPadButtonIds[b];
    if (action && (id == RETRO_DEVICE_ID_JOYPAD_L2 || id == RETRO_DEVICE_ID_JOYPAD_R2)) continue;
    if (pad.Button(id)) input.pressed |= options.padKeys[b];
  }
  // The right stick's directions press keys where it is not a spinner: the speed roller
  // takes its X, the trackball (port 0's) both axes.
  const int16_t rx = pad.Stick(RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_X);
  const int16_t ry = pad.Stick(RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_Y);
  const bool trackball = type == ControllerType::Roller && port == 0;
  const bool keysOnX = !action && !trackball;
  const bool keysOnY = !trackball;
  const std::array<bool, kKeypadStickDirections> pushed = {
      keysOnX && rx <= -kStickThreshold, keysOnX && rx >= kStickThreshold,
      keysOnY && ry <= -kStickThreshold, keysOnY && ry >= kStickThreshold};
  for (int d = 0; d < kKeypadStickDirections; ++d) {
    if (pushed[d]) input.pressed |= options.stickKeys[d];
  }
  if (action && pad.Button(RETRO_DEVICE_ID_JOYPAD_L2)) input.pressed |= ControllerInput::kPurple;
  if (action && pad.Button(RETRO_DEVICE_ID_JOYPAD_R2)) input.pressed |= ControllerInput::kBlue;
  if (type == ControllerType::Driving &&
      (pad.Button(RETRO_DEVICE_ID_JOYPAD_B) || pad.Button(RETRO_DEVICE_ID_JOYPAD_R2))) {
    input.pressed |= ControllerInput::kPedal;
  }
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (pad.Key(key.key[port])) input.pressed |= key.input;
  }
  if (HasSpinner(type)) input.spin = SpinnerPulses(inputState, bitmasks, type, port, spinners);
  ports.SetInput(static_cast<int>(port), input);
}

}  // namespace

void PollControllers(retro_input_state_t inputState, bool bitmasks, const CoreOptions& options,
                     ControllerPorts& ports, PadSpinners& spinners) {
  if (inputState == nullptr) return;
  PollController(inputState, bitmasks, options, ports, 0, spinners);
  PollController(inputState, bitmasks, options, ports, 1, spinners);
}

const retro_input_descriptor* InputDescriptors(const CoreOptions& options,
                                               const std::array<ControllerType, 2>& types) {
  static std::vector<retro_input_descriptor> descriptors;
  // "Keypad 9 / Keypad 0": what an axis's two directions press, per port and axis.
  static std::array<std::string, 4> stickTexts;
  descriptors.clear();
  for (unsigned port = 0; port < 2; ++port) {
    const ControllerType type = types[port];
    const bool action = type == ControllerType::SuperAction;
    const auto add = [&](unsigned device, unsigned index, unsigned id, const char* text) {
      descriptors.push_back({port, device, index, id, text});
    };
    if (type == ControllerType::None) continue;
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT,
        type == ControllerType::Driving ? "Wheel left" : "Left");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT,
        type == ControllerType::Driving ? "Wheel right" : "Right");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B,
        type == ControllerType::Driving ? "Pedal"
        : action                        ? "Yellow (left fire)"
                                        : "Left fire");
    add(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A,
        action ? "Orange (right fire)" : "Right fire");
    for (int b = 0; b < kKeypadPadButtons; ++b) {
      const unsigned id = kKeypadPadButtonIds[b];
      if (action && id == RETRO_DEVICE_ID_JOYPAD_L2) {
        add(RETRO_DEVICE_JOYPAD, 0, id, "Purple");
      } else if (action && id == RETRO_DEVICE_ID_JOYPAD_R2) {
        add(RETRO_DEVICE_JOYPAD, 0, id, "Blue");
      } else if (options.padKeys[b] != 0) {
        add(RETRO_DEVICE_JOYPAD, 0, id, KeypadKeyName(options.padKeys[b]));
      }
    }
    add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X,
        type == ControllerType::Driving ? "Wheel" : "Joystick X");
    add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y,
        "Joystick Y");
    if (action || (type == ControllerType::Roller && port == 0)) {
      add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_X,
          action ? "Speed roller" : "Trackball X");
    }
    if (type == ControllerType::Roller && port == 0) {
      add(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_Y,
          "Trackball Y");
      continue;
    }
    for (unsigned axis = action ? 1 : 0; axis < 2; ++axis) {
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

const retro_controller_info* ControllerDevices() {
  static const std::array<retro_controller_description, kDevices.size()> kDescriptions = [] {
    std::array<retro_controller_description, kDevices.size()> descriptions{};
    for (const ControllerType type : ControllerTypes()) {
      const auto index = static_cast<size_t>(type);
      descriptions[index] = {ControllerTypeTitle(type).data(), kDevices[index]};
    }
    return descriptions;
  }();
  static const retro_controller_info kPorts[] = {
      {kDescriptions.data(), static_cast<unsigned>(kDescriptions.size())},
      {kDescriptions.data(), static_cast<unsigned>(kDescriptions.size())},
      {nullptr, 0}};
  return kPorts;
}

std::optional<ControllerType> TypeOfDevice(unsigned device) {
  for (const ControllerType type : ControllerTypes()) {
    if (kDevices[static_cast<size_t>(type)] == device) return type;
  }
  return std::nullopt;
}
