// SPDX-License-Identifier: MIT
#include "host/input/host_input.h"

namespace {

constexpr int32_t kLowThreshold = 250;
constexpr int32_t kHighThreshold = 750;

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

void HostInput::PollInput(ControllerPorts& ports) {
  if (joysticks &&
      (joystickSources[0] != kKeyboardSource || joystickSources[1] != kKeyboardSource)) {
    joysticks->Refresh();
  }
  PollController(ports, 0);
  PollController(ports, 1);
}

void HostInput::PollController(ControllerPorts& ports, int controller) {
  if (controller != 0 && controller != 1) return;
  ControllerInput input;
  const int32_t source = joystickSources[controller];
  if (source == kKeyboardSource) {
    input.pressed = PollKeyboardDirections(controller);
  } else if (!PollJoystickDirections(controller, source, input.pressed)) {
    // A joystick that cannot be queried or read keeps the last directions (and its buttons,
    // through the last reading).
    input.pressed = ports.GetInput(controller).pressed & ControllerInput::kDirections;
  }
  input.pressed |= PollButtons(controller);
  ports.SetInput(controller, input);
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
  JoystickCaps caps;
  if (!joysticks->GetCaps(joystick, caps)) return false;
  JoystickPosition reading = positions[controller];
  if (!joysticks->GetPosition(joystick, reading)) return false;
  positions[controller] = reading;

  const int32_t x = ScaleAxis(reading.x, caps.xMin, caps.xMax);
  const int32_t y = ScaleAxis(reading.y, caps.yMin, caps.yMax);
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
  const KeyMap& map = keyMaps[controller];
  uint32_t button = 0;
  for (int digit = 0; digit <= 9 && button == 0; ++digit) {
    if (EntryPressed(controller, map[kInputKeypad0 + digit]))
      button = ControllerInput::Keypad(digit);
  }
  // "#" is checked before "*".
  if (button == 0 && EntryPressed(controller, map[kInputKeypadHash])) {
    button = ControllerInput::kHash;
  }
  if (button == 0 && EntryPressed(controller, map[kInputKeypadStar])) {
    button = ControllerInput::kStar;
  }
  // A fire button replaces any key. The left fire entry presses the joystick-side button
  // and the right one the keypad-side button, as programs name them; with both held the
  // right one wins, as in the headless runner's scripts.
  if (EntryPressed(controller, map[kInputRightFire])) {
    button = ControllerInput::kFireRight;
  } else if (EntryPressed(controller, map[kInputLeftFire])) {
    button = ControllerInput::kFireLeft;
  }
  return button;
}
