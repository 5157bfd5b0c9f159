// SPDX-License-Identifier: MIT
// Host input polling: turns the keyboard and up to two host joysticks into what is pressed
// on the two controllers (a ControllerInput each), once before every emulation slice.
//
// Each controller has a joystick source (kKeyboardSource, or a host joystick number) that
// drives its directions, and a key map whose entries name a keyboard key or a button of
// the controller's joystick for each keypad key and fire button. The host is reached only
// through KeyStateSource and JoystickHost, so the same logic serves the desktop program
// (KeyboardState, SdlJoysticks), the headless runner and the tests.
#pragma once

#include <array>
#include <cstdint>

#include "core/controllers/controller_ports.h"
#include "host/input/key_map.h"

class KeyStateSource {
 public:
  virtual ~KeyStateSource() = default;
  // Non-zero if the key with this virtual-key code is down now or went down since that
  // key was last queried. Unknown codes read 0.
  virtual int GetKeyState(int32_t keyCode) = 0;
};

struct JoystickCaps {
  int32_t xMin = 0;
  int32_t xMax = 0;
  int32_t yMin = 0;
  int32_t yMax = 0;
  uint32_t buttonCount = 0;  // at most 32
};

// The last reading of a controller's joystick; bit n of `buttons` is button n.
struct JoystickPosition {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t buttons = 0;

  friend bool operator==(const JoystickPosition&, const JoystickPosition&) = default;
};

class JoystickHost {
 public:
  virtual ~JoystickHost() = default;
  // Brings device arrival, removal and readings up to date; called once per poll.
  virtual void Refresh() {}
  // Joystick numbers run from 0 to one less than this; not every number need be present.
  virtual int GetDeviceCount() = 0;
  // False for a number with no joystick behind it.
  virtual bool GetCaps(int32_t joystick, JoystickCaps& caps) = 0;
  // X, Y (within the caps' ranges, dead zone applied) and buttons. False, with `position`
  // untouched, when the joystick cannot be read.
  virtual bool GetPosition(int32_t joystick, JoystickPosition& position) = 0;
};

class HostInput {
 public:
  static constexpr int32_t kKeyboardSource = -1;

  // Either source may be null: no keys then read as pressed, no joystick as present.
  HostInput(KeyStateSource* keys, JoystickHost* joysticks);

  // Polls controller 0, then controller 1, into the machine's ports
  // (ConsoleMachine::GetControllers()). Runs under EmulationLock, like every change to the
  // configuration below.
  void PollInput(ControllerPorts& ports);
  // Reports one direction and at most one key or fire button of `controller` (0 or 1).
  void PollController(ControllerPorts& ports, int controller);

  const JoystickPosition& GetPosition(int controller) const { return positions[controller & 1]; }

  // Configuration, edited by the Input Devices page and the settings; polling only reads
  // it. Defaults: both sources the keyboard, both maps the default maps.
  std::array<int32_t, 2> joystickSources{kKeyboardSource, kKeyboardSource};
  std::array<KeyMap, 2> keyMaps{};

 private:
  bool KeyDown(int32_t keyCode);
  bool EntryPressed(int controller, const KeyMapEntry& entry);
  // The direction bits of a ControllerInput.
  uint32_t PollKeyboardDirections(int controller);
  // False, with `directions` untouched, when the joystick cannot be queried or read.
  bool PollJoystickDirections(int controller, int32_t joystick, uint32_t& directions);
  // The key or fire button bit of a ControllerInput, or none.
  uint32_t PollButtons(int controller);

  KeyStateSource* keys;
  JoystickHost* joysticks;
  std::array<JoystickPosition, 2> positions{};
};

// A joystick axis position on a 0-1000 scale of its range; 0 when the range is empty.
int32_t ScaleAxis(int32_t position, int32_t minimum, int32_t maximum);
