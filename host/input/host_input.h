// SPDX-License-Identifier: MIT
// Host input polling: turns the keyboard, up to two host joysticks and the mouse into what
// is pressed and turned on the two controllers (a ControllerInput each), once before every
// emulation slice.
//
// Each controller has a type (the one plugged into its port: the poll plugs it when it
// changed), a joystick source (kKeyboardSource, or a host joystick number) that drives its
// directions, and a key map whose entries name a keyboard key or a button of the
// controller's joystick for each keypad key, button and spinner turn. Every input held
// reaches the controller together, as the console's separate lines carry them: both fire
// buttons, any keypad keys (which the keypad's matrix then combines), the Super Action
// Controller's purple and blue buttons, the pedal.
//
// A controller with a spinner (see HasSpinner) is turned by: the pulses handed over with
// AddPulses (the headless runner's script); the mouse, for controller 1 (its X; with the
// Roller Controller, which takes both ports, its Y turns controller 2, up forward); the two
// spinner keys; and, with a joystick as the source, an axis (the wheel, axis 0, for the
// driving controller; the second stick's X, axis 3, for the Super Action Controller and the
// Roller Controller's X; its Y, axis 4, for the Roller Controller's Y). A key held, or an
// axis at full deflection, turns spinnerRate pulses a frame of emulated time: the poll is
// told the slice it comes before and the frame's length.
//
// The host is reached only through KeyStateSource and JoystickHost, so the same logic
// serves the desktop program (KeyboardState, SdlJoysticks), the headless runner and the
// tests.
//
// Threads: the poll and the configuration under EmulationLock (the thread that runs the
// slices, or the user-interface thread with the lock held); AddPulses and AddMouseMotion
// from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/controllers/controller_ports.h"
#include "core/controllers/controller_types.h"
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

// The last reading of a controller's joystick; bit n of `buttons` is button n. `x` and `y`
// are axes 0 and 1, `secondX` and `secondY` axes 3 and 4 (a gamepad's second stick), in
// the ranges the caps give for X and Y.
struct JoystickPosition {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t buttons = 0;
  int32_t secondX = 0;
  int32_t secondY = 0;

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
  // The axes (within the caps' ranges, dead zone applied; a missing one centred) and the
  // buttons. False, with `position` untouched, when the joystick cannot be read.
  virtual bool GetPosition(int32_t joystick, JoystickPosition& position) = 0;
};

class HostInput {
 public:
  static constexpr int32_t kKeyboardSource = -1;
  // Pulses a frame for a spinner key held or an axis at full deflection.
  static constexpr uint32_t kDefaultSpinnerRate = 4;
  static constexpr uint32_t kMinSpinnerRate = 1;
  static constexpr uint32_t kMaxSpinnerRate = 30;
  // The mouse's relative motion in pixels for one pulse.
  static constexpr int32_t kMousePixelsPerPulse = 2;

  // Either source may be null: no keys then read as pressed, no joystick as present.
  HostInput(KeyStateSource* keys, JoystickHost* joysticks);

  // Polls controller 0, then controller 1, into the machine's ports
  // (ConsoleMachine::GetControllers()), plugging in the configured types first. The slice
  // it comes before is `sliceCycles` of a frame of `frameCycles`: what the spinner keys and
  // axes turn in it (none when either is 0).
  void PollInput(ControllerPorts& ports, uint32_t sliceCycles = 0, uint32_t frameCycles = 0);
  // Plugs the configured types into the ports where they are not plugged already.
  void PlugControllers(ControllerPorts& ports) const;
  // Reports the directions, every button held and the spinner's pulses of `controller`
  // (0 or 1).
  void PollController(ControllerPorts& ports, int controller, uint32_t sliceCycles = 0,
                      uint32_t frameCycles = 0);

  // Any thread: pulses of `controller`'s spinner (positive forward), handed over at the
  // next poll.
  void AddPulses(int controller, int32_t pulses);
  // Any thread: the mouse's relative motion while the window holds it, in pixels (y down).
  void AddMouseMotion(int32_t dx, int32_t dy);

  const JoystickPosition& GetPosition(int controller) const { return positions[controller & 1]; }

  // Configuration, edited by the Input Devices page and the settings; polling only reads
  // it. Defaults: hand controllers, both sources the keyboard, both maps the default maps.
  std::array<ControllerType, 2> controllerTypes{ControllerType::Hand, ControllerType::Hand};
  std::array<int32_t, 2> joystickSources{kKeyboardSource, kKeyboardSource};
  std::array<KeyMap, 2> keyMaps{};
  uint32_t spinnerRate = kDefaultSpinnerRate;

 private:
  bool KeyDown(int32_t keyCode);
  bool EntryPressed(int controller, const KeyMapEntry& entry);
  // The direction bits of a ControllerInput.
  uint32_t PollKeyboardDirections(int controller);
  // False, with `directions` untouched, when the joystick cannot be queried or read.
  bool PollJoystickDirections(int controller, int32_t joystick, uint32_t& directions);
  // Every key and button bit of a ControllerInput that is held.
  uint32_t PollButtons(int controller);
  // The spinner's pulses for the slice: handed over, from the mouse, keys and axis.
  int32_t PollSpinner(int controller, uint32_t sliceCycles, uint32_t frameCycles);
  // How far the controller's joystick axis for its spinner is turned, -500 to 500.
  int32_t AxisTurn(int controller) const;

  KeyStateSource* keys;
  JoystickHost* joysticks;
  std::array<JoystickPosition, 2> positions{};
  std::array<JoystickCaps, 2> caps{};
  std::array<std::atomic<int32_t>, 2> handedPulses{};
  std::atomic<int32_t> mouseX{0};
  std::atomic<int32_t> mouseY{0};
  // The mouse's motion taken at a poll, in pulses for each controller, and the pixels short
  // of a pulse.
  std::array<int32_t, 2> mousePulses{};
  std::array<int32_t, 2> mouseRest{};
  // The keys' and axis' turn short of a pulse, in deflection x rate x cycles.
  std::array<int64_t, 2> turnRest{};
};

// A joystick axis position on a 0-1000 scale of its range; 0 when the range is empty.
int32_t ScaleAxis(int32_t position, int32_t minimum, int32_t maximum);
