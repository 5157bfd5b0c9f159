#include "host/input/host_input.h"

namespace {

constexpr int32_t kLowThreshold = 250;
constexpr int32_t kHighThreshold = 750;

// Adds a horizontal direction to a vertical one (0 centred, 1 up, 2 down).
constexpr std::array<int, 3> kWithLeft = {ControllerDevice::kLeft, ControllerDevice::kUpLeft,
                                          ControllerDevice::kDownLeft};
constexpr std::array<int, 3> kWithRight = {ControllerDevice::kRight, ControllerDevice::kUpRight,
                                           ControllerDevice::kDownRight};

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

void HostInput::PollInput(ControllerDevice& controllers) {
  if (joysticks &&
      (joystickSources[0] != kKeyboardSource || joystickSources[1] != kKeyboardSource)) {
    joysticks->Refresh();
  }
  PollController(controllers, 0);
  PollController(controllers, 1);
}

void HostInput::PollController(ControllerDevice& controllers, int controller) {
  if (controller != 0 && controller != 1) return;
  const int32_t source = joystickSources[controller];
  if (source == kKeyboardSource) {
    PollKeyboardDirections(controllers, controller);
  } else {
    PollJoystickDirections(controllers, controller, source);
  }
  PollButtons(controllers, controller);
}

bool HostInput::KeyDown(int32_t keyCode) {
  return keys && keys->GetKeyState(keyCode) != 0;
}

bool HostInput::EntryPressed(int controller, const KeyMapEntry& entry) {
  if (entry.device == KeyMapEntry::kKeyboard) return KeyDown(entry.keyCode);
  // The controller's own last reading, whichever joystick the entry names.
  return (positions[controller].buttons >> (entry.button & 31)) & 1;
}

void HostInput::PollKeyboardDirections(ControllerDevice& controllers, int controller) {
  const KeyMap& map = keyMaps[controller];
  int vertical = 0;
  if (KeyDown(map[kInputUp].keyCode)) {
    vertical = 1;
  } else if (KeyDown(map[kInputDown].keyCode)) {
    vertical = 2;
  }
  int direction = vertical;
  if (KeyDown(map[kInputLeft].keyCode)) direction = kWithLeft[vertical];
  // Right is queried even while left is held (unlike down under up), so its latch clears.
  if (KeyDown(map[kInputRight].keyCode) && direction == vertical) {
    direction = kWithRight[vertical];
  }
  controllers.SetDirection(controller, direction);
}

void HostInput::PollJoystickDirections(ControllerDevice& controllers, int controller,
                                       int32_t joystick) {
  if (!joysticks) return;
  // A joystick that cannot be queried or read keeps the last directions and buttons.
  JoystickCaps caps;
  if (!joysticks->GetCaps(joystick, caps)) return;
  JoystickPosition reading = positions[controller];
  if (!joysticks->GetPosition(joystick, reading)) return;
  positions[controller] = reading;

  const int32_t x = ScaleAxis(reading.x, caps.xMin, caps.xMax);
  const int32_t y = ScaleAxis(reading.y, caps.yMin, caps.yMax);
  int vertical = 0;
  if (y <= kLowThreshold) {
    vertical = 1;
  } else if (y >= kHighThreshold) {
    vertical = 2;
  }
  int direction = vertical;
  if (x <= kLowThreshold) {
    direction = kWithLeft[vertical];
  } else if (x >= kHighThreshold) {
    direction = kWithRight[vertical];
  }
  controllers.SetDirection(controller, direction);
}

void HostInput::PollButtons(ControllerDevice& controllers, int controller) {
  const KeyMap& map = keyMaps[controller];
  int button = ControllerDevice::kNoButton;
  for (int digit = 0; digit <= 9 && button == ControllerDevice::kNoButton; ++digit) {
    if (EntryPressed(controller, map[kInputKeypad0 + digit])) button = digit + 1;
  }
  // "#" is checked before "*".
  if (button == ControllerDevice::kNoButton && EntryPressed(controller, map[kInputKeypadHash])) {
    button = ControllerDevice::kHashButton;
  }
  if (button == ControllerDevice::kNoButton && EntryPressed(controller, map[kInputKeypadStar])) {
    button = ControllerDevice::kStarButton;
  }
  // A fire button replaces any key; the left one wins.
  if (EntryPressed(controller, map[kInputLeftFire])) {
    button = ControllerDevice::kKeypadFire;
  } else if (EntryPressed(controller, map[kInputRightFire])) {
    button = ControllerDevice::kJoystickFire;
  }
  controllers.SetButton(controller, button);
}
