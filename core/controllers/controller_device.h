// The console's two hand-controller ports as the Z80 sees them.
//
// Input ports 0xE0-0xFF return one controller's byte (bit 1 of the port picks the
// controller); a write to 0x80-0x9F selects keypad mode and a write to 0xC0-0xDF joystick
// mode for both controllers, whatever the value. Each controller keeps a 16-bit active-low
// state word: the low byte is the keypad half (key index in bits 0-3, keypad-side fire in
// bit 6), the high byte the joystick half (up, right, down, left in bits 8-11,
// joystick-side fire in bit 14). Host input rewrites the words between emulation slices
// through SetDirection and SetButton; the CPU only reads them.
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/port_device.h"

class StateReader;
class StateWriter;

enum class ControllerMode : uint8_t { Keypad = 0, Joystick = 1 };

class ControllerDevice : public PortDevice {
 public:
  // Reading either controller; writing selects keypad mode (0x80) or joystick mode (0xC0).
  static constexpr std::array<PortRange, 3> kPorts = {{{0xE0, 32, PortDirection::In},
                                                       {0x80, 32, PortDirection::Out},
                                                       {0xC0, 32, PortDirection::Out}}};
  static constexpr int kControllerCount = 2;
  static constexpr uint16_t kReleased = 0xFFFF;

  // Direction codes for SetDirection.
  static constexpr int kCentred = 0;
  static constexpr int kUp = 1;
  static constexpr int kDown = 2;
  static constexpr int kRight = 3;
  static constexpr int kLeft = 4;
  static constexpr int kUpRight = 5;
  static constexpr int kUpLeft = 6;
  static constexpr int kDownRight = 7;
  static constexpr int kDownLeft = 8;

  // Button codes for SetButton: 1-10 are the digits 0-9.
  static constexpr int kNoButton = 0;
  static constexpr int kHashButton = 11;
  static constexpr int kStarButton = 12;
  static constexpr int kKeypadFire = 13;
  static constexpr int kJoystickFire = 14;

  ControllerDevice() { Reset(); }

  int Attach(int port) override;
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  void Reset() override;

  // `direction` is one of the direction codes 0-8. Leaves the fire bit and the keypad half
  // alone. Returns 1; 0 (and nothing changes) for a controller or code out of range.
  int SetDirection(int controller, int direction);
  // Releases every key and both fire buttons, then presses the one `button` names (0-14).
  // Leaves the directions alone. Returns 1; 0 (and nothing changes) for bad arguments.
  int SetButton(int controller, int button);

  uint16_t GetState(int controller) const { return state[controller & 1]; }
  ControllerMode GetMode() const { return mode; }
  uint8_t GetAttachedPort() const { return attachedPort; }

  // The controllers' part of the machine state (controller_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

 private:
  uint8_t attachedPort = 0;
  ControllerMode mode = ControllerMode::Keypad;
  std::array<uint16_t, kControllerCount> state{};
};
