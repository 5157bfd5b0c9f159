// SPDX-License-Identifier: MIT
// The headless runner's controller script: one event a line, with '#' starting a comment:
//   FRAME CONTROLLER INPUT down|up
//   FRAME CONTROLLER spin N         N pulses of the controller's spinner (signed, forward
//                                   positive), spread over the next frame
//   FRAME CONTROLLER roll DX DY     the Roller Controller's trackball: DX pulses of its X on
//                                   controller 0, DY of its Y on controller 1 (up positive)
// FRAME counts completed NMI periods. The inputs are named as the hardware and homebrew
// tools name them: fire-left is the joystick-side button (read in joystick mode), fire-right
// the keypad-side one; purple and blue the Super Action Controller's, pedal the driving
// controller's. A script is text: a NUL byte or a line longer than kMaxScriptLine
// characters refuses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest script read (a file or standard input), and its longest line.
inline constexpr uint32_t kMaxScriptBytes = 16u << 20;
inline constexpr size_t kMaxScriptLine = 4096;
// The most pulses one spin or roll gives a spinner, either way.
inline constexpr int32_t kMaxScriptPulses = 4096;

enum class ScriptInput : uint8_t {
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadStar,
  KeypadHash,
  FireLeft,
  FireRight,
  Up,
  Down,
  Left,
  Right,
  Purple,
  Blue,
  Pedal,
};

enum class EventKind : uint8_t { Button, Spin, Roll };

struct InputEvent {
  uint32_t frame = 0;
  int controller = 0;
  EventKind kind = EventKind::Button;
  ScriptInput input = ScriptInput::Keypad0;
  bool down = false;
  // A spin's pulses in [0]; a roll's X in [0] and Y in [1].
  std::array<int32_t, 2> pulses{};
  int line = 0;  // in the script, from 1
};

struct InputScript {
  std::vector<InputEvent> events;  // sorted by frame, file order kept within a frame
  std::string error;               // empty when the whole script was understood
};

// The script's text, whole; the first line that cannot be read ends it with an error that
// names its number.
InputScript ParseInputScript(std::string_view text);
std::optional<ScriptInput> ScriptInputFromName(const std::string& name);
// Every input name, in ScriptInput order, separated by single spaces.
std::string ScriptInputNames();
