#include "core/controllers/controller_device.h"

namespace {

// Key index (0-9 digits, 10 "*", 11 "#", 15 none) to the 4-bit code the keypad drives:
// "*" is 9 and "#" is 6, as programs decode them.
constexpr std::array<uint8_t, 16> kKeypadCodes = {10, 13, 7, 12, 2,  3,  14, 5,
                                                  1,  11, 9, 6,  15, 15, 15, 15};

// State-word bits each direction code clears.
constexpr std::array<uint16_t, 9> kDirectionMasks = {0x0000, 0x0100, 0x0400, 0x0200, 0x0800,
                                                     0x0300, 0x0900, 0x0600, 0x0C00};

constexpr uint16_t kDirectionBits = 0x0F00;
constexpr uint16_t kButtonBits = 0xF0FF;
constexpr uint16_t kKeypadFireBit = 0x0040;
constexpr uint16_t kJoystickFireBit = 0x4000;

bool ValidController(int controller) {
  return controller == 0 || controller == 1;
}

}  // namespace

int ControllerDevice::Attach(int port) {
  attachedPort = static_cast<uint8_t>(port);
  return 1;
}

uint8_t ControllerDevice::ReadPort(int port) {
  port &= 0xFF;
  if ((port & 0xE0) == 0) return 0xFF;
  const uint16_t word = state[(port >> 1) & 1];
  // Bits 4 and 5 are pulled high and bit 7 is not driven, whichever half is selected.
  if (mode == ControllerMode::Joystick) {
    return static_cast<uint8_t>(((word >> 8) & 0x4F) | 0x30);
  }
  const uint8_t keypad = static_cast<uint8_t>(word);
  const uint8_t code = kKeypadCodes[keypad & 0x0F];
  return static_cast<uint8_t>((((keypad & 0xF0) | code) & 0x4F) | 0x30);
}

void ControllerDevice::WritePort(int port, uint8_t) {
  switch (port & 0xE0) {
    case 0x80: mode = ControllerMode::Keypad; break;
    case 0xC0: mode = ControllerMode::Joystick; break;
    default: break;
  }
}

void ControllerDevice::Reset() {
  mode = ControllerMode::Keypad;
  state.fill(kReleased);
}

int ControllerDevice::SetDirection(int controller, int direction) {
  if (!ValidController(controller) || direction < 0 ||
      direction >= static_cast<int>(kDirectionMasks.size())) {
    return 0;
  }
  uint16_t& word = state[controller];
  word = static_cast<uint16_t>((word | kDirectionBits) & ~kDirectionMasks[direction]);
  return 1;
}

int ControllerDevice::SetButton(int controller, int button) {
  if (!ValidController(controller) || button < kNoButton || button > kJoystickFire) return 0;
  uint16_t& word = state[controller];
  word |= kButtonBits;
  if (button >= 1 && button <= 10) {
    word = static_cast<uint16_t>((word & ~0x000F) | (button - 1));
  } else if (button == kHashButton) {
    word = static_cast<uint16_t>((word & ~0x000F) | 11);
  } else if (button == kStarButton) {
    word = static_cast<uint16_t>((word & ~0x000F) | 10);
  } else if (button == kKeypadFire) {
    word = static_cast<uint16_t>(word & ~kKeypadFireBit);
  } else if (button == kJoystickFire) {
    word = static_cast<uint16_t>(word & ~kJoystickFireBit);
  }
  return 1;
}
