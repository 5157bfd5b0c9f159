// SPDX-License-Identifier: MIT
#include "host/input/host_input.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kLowThreshold = 250;
constexpr int32_t kHighThreshold = 750;
// A spinner's turn from keys and axes, on the axes' 0-1000 scale about its middle.
constexpr int32_t kFullTurn = 500;
constexpr int32_t kAxisDeadZone = 100;

}  // namespace

int32_t ScaleAxis(int32_t position, int32_t minimum, int32_t maximum) {
  if (maximum == minimum) return 0;
  // 64-bit so that a driver's odd range cannot overflow; same result wherever 32 bits fit.
  const int64_t scaled =
      int64_t{1000} * (int64_t{position} - minimum) / (int64_t{maximum} - int64_t{minimum});
  if (scaled > INT32_MAX) return INT32_MAX;
  if (scaled < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

HostInput::HostInput(KeyStateSource* keys, JoystickHost* joysticks)
    : keys(keys), joysticks(joysticks) {
  ResetKeyMap(0, keyMaps[0]);
  ResetKeyMap(1, keyMaps[1]);
}

void HostInput::AddPulses(int controller, int32_t pulses) {
  if (controller == 0 || controller == 1) {
    handedPulses[controller].fetch_add(pulses, std::memory_order_relaxed);
  }
}

void HostInput::AddMouseMotion(int32_t dx, int32_t dy) {
  mouseX.fetch_add(dx, std::memory_order_relaxed);
  mouseY.fetch_add(dy, std::memory_order_relaxed);
}

void HostInput::PollInput(ControllerPorts& ports, uint32_t sliceCycles, uint32_t frameCycles) {
  if (joysticks &&
      (joystickSources[0] != kKeyboardSource || joystickSources[1] != kKeyboardSource)) {
    joysticks->Refresh();
  }
  // The mouse's motion since the last poll: controller 1's spinner, and the Roller
  // Controller's Y on controller 2 (the mouse moved up turns it forward).
  const int32_t motion[2] = {mouseX.exchange(0, std::memory_order_relaxed),
                             -mouseY.exchange(0, std::memory_order_relaxed)};
  for (int controller = 0; controller < 2; ++controller) {
    const bool turns = controller == 0 ? HasSpinner(controllerTypes[0])
                                       : controllerTypes[1] == ControllerType::Roller;
    if (!turns) {
      mouseRest[controller] = 0;
      continue;
    }
    const int32_t pixels = mouseRest[controller] + motion[controller];
    mousePulses[controller] += pixels / kMousePixelsPerPulse;
    mouseRest[controller] = pixels % kMousePixelsPerPulse;
  }
  PollController(ports, 0, sliceCycles, frameCycles);
  PollController(ports, 1, sliceCycles, frameCycles);
}

void HostInput::PollController(ControllerPorts& ports, int controller, uint32_t sliceCycles,
                               uint32_t frameCycles) {
  if (controller != 0 && controller != 1) return;
  if (ports.GetType(controller) != controllerTypes[controller]) {
    ports.Plug(controller, controllerTypes[controller]);
  }
  ControllerInput input;
  const int32_t source = joystickSources[controller];
  if (source == kKeyboardSource) {
    input.pressed = PollKeyboardDirections(controller);
  } else if (!PollJoystickDirections(controller, source, input.pressed)) {
    // A joystick that cannot be queried or read keeps the last directions (and its buttons
    // and axes, through the last reading).
    input.pressed = ports.GetInput(controller).pressed & ControllerInput::kDirections;
  }
  input.pressed |= PollButtons(controller);
  input.spin = PollSpinner(controller, sliceCycles, frameCycles);
  ports.SetInput(controller, input);
}

void HostInput::PlugControllers(ControllerPorts& ports) const {
  for (int port = 0; port < ControllerPorts::kPortCount; ++port) {
    if (ports.GetType(port) != controllerTypes[port]) ports.Plug(port, controllerTypes[port]);
  }
}

bool HostInput::KeyDown(int32_t keyCode) {
  return keys && keys->GetKeyState(keyCode) != 0;
}

bool HostInput::EntryPressed(int controller, const KeyMapEntry& entry) {
  if (entry.device == KeyMapEntry::kKeyboard) return KeyDown(entry.keyCode);
  // The controller's own last reading, whichever joystick the entry names.
  return (positions[controller].buttons >> (entry.button & 31)) & 1;
}

uint32_t HostInput::PollKeyboardDirections(int controller) {
  const KeyMap& map = keyMaps[controller];
  uint32_t directions = 0;
  if (KeyDown(map[kInputUp].keyCode)) {
    directions = ControllerInput::kUp;
  } else if (KeyDown(map[kInputDown].keyCode)) {
    directions = ControllerInput::kDown;
  }
  // Right is queried even while left is held (unlike down under up), so its latch clears;
  // left wins.
  const bool left = KeyDown(map[kInputLeft].keyCode);
  const bool right = KeyDown(map[kInputRight].keyCode);
  if (left) {
    directions |= ControllerInput::kLeft;
  } else if (right) {
    directions |= ControllerInput::kRight;
  }
  return directions;
}

bool HostInput::PollJoystickDirections(int controller, int32_t joystick, uint32_t& directions) {
  if (!joysticks) return false;
  JoystickCaps read;
  if (!joysticks->GetCaps(joystick, read)) return false;
  JoystickPosition reading = positions[controller];
  if (!joysticks->GetPosition(joystick, reading)) return false;
  positions[controller] = reading;
  caps[controller] = read;

  const int32_t x = ScaleAxis(reading.x, read.xMin, read.xMax);
  const int32_t y = ScaleAxis(reading.y, read.yMin, read.yMax);
  directions = 0;
  if (y <= kLowThreshold) {
    directions = ControllerInput::kUp;
  } else if (y >= kHighThreshold) {
    directions = ControllerInput::kDown;
  }
  if (x <= kLowThreshold) {
    directions |= ControllerInput::kLeft;
  } else if (x >= kHighThreshold) {
    directions |= ControllerInput::kRight;
  }
  return true;
}

uint32_t HostInput::PollButtons(int controller) {
  struct Button {
    int entry;
    uint32_t bit;
  };
  static constexpr Button kButtons[] = {
      {0, ControllerInput::Keypad(0)},
      {1, ControllerInput::Keypad(1)},
      {2, ControllerInput::Keypad(2)},
      {3, ControllerInput::Keypad(3)},
      {4, ControllerInput::Keypad(4)},
      {5, ControllerInput::Keypad(5)},
      {6, ControllerInput::Keypad(6)},
      {7, ControllerInput::Keypad(7)},
      {8, ControllerInput::Keypad(8)},
      {9, ControllerInput::Keypad(9)},
      {kInputKeypadStar, ControllerInput::kStar},
      {kInputKeypadHash, ControllerInput::kHash},
      // The left fire entry presses the joystick-side button and the right one the
      // keypad-side button, as programs name them.
      {kInputLeftFire, ControllerInput::kFireLeft},
      {kInputRightFire, ControllerInput::kFireRight},
      {kInputPurple, ControllerInput::kPurple},
      {kInputBlue, ControllerInput::kBlue},
      {kInputPedal, ControllerInput::kPedal},
  };
  // Every entry is asked each time, so that each key's latch clears.
  const KeyMap& map = keyMaps[controller];
  uint32_t pressed = 0;
  for (const Button& button : kButtons) {
    if (EntryPressed(controller, map[button.entry])) pressed |= button.bit;
  }
  return pressed;
}

int32_t HostInput::PollSpinner(int controller, uint32_t sliceCycles, uint32_t frameCycles) {
  int32_t pulses = handedPulses[controller].exchange(0, std::memory_order_relaxed);
  pulses += mousePulses[controller];
  mousePulses[controller] = 0;
  if (!HasSpinner(controllerTypes[controller])) {
    turnRest[controller] = 0;
    return 0;
  }
  const KeyMap& map = keyMaps[controller];
  int32_t turn = AxisTurn(controller);
  if (EntryPressed(controller, map[kInputSpinRight])) turn += kFullTurn;
  if (EntryPressed(controller, map[kInputSpinLeft])) turn -= kFullTurn;
  turn = std::clamp(turn, -kFullTurn, kFullTurn);
  if (turn == 0 || sliceCycles == 0 || frameCycles == 0) {
    turnRest[controller] = 0;
    return pulses;
  }
  // spinnerRate pulses a frame at full turn, the fraction of a pulse carried on.
  const int64_t rate = std::clamp(spinnerRate, kMinSpinnerRate, kMaxSpinnerRate);
  const int64_t unit = int64_t{kFullTurn} * frameCycles;
  turnRest[controller] += int64_t{turn} * rate * sliceCycles;
  const int64_t whole = turnRest[controller] / unit;
  turnRest[controller] -= whole * unit;
  return static_cast<int32_t>(pulses + whole);
}

int32_t HostInput::AxisTurn(int controller) const {
  if (joystickSources[controller] == kKeyboardSource) return 0;
  const JoystickPosition& at = positions[controller];
  const JoystickCaps& range = caps[controller];
  int32_t scaled = 0;
  switch (controllerTypes[controller]) {
    case ControllerType::Driving: scaled = ScaleAxis(at.x, range.xMin, range.xMax); break;
    case ControllerType::Roller:
      // The trackball's Y on port 2, up forward.
      if (controller == 1) {
        scaled = 1000 - ScaleAxis(at.secondY, range.yMin, range.yMax);
        break;
      }
      [[fallthrough]];
    default: scaled = ScaleAxis(at.secondX, range.xMin, range.xMax); break;
  }
  const int32_t turn = std::clamp(scaled - kFullTurn, -kFullTurn, kFullTurn);
  return std::abs(turn) < kAxisDeadZone ? 0 : turn;
}
