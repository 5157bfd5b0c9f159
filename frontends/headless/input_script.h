// SPDX-License-Identifier: MIT
// The headless runner's controller script: one event a line,
//   FRAME CONTROLLER INPUT down|up
// with '#' starting a comment. FRAME counts completed NMI periods. The inputs are named as
// the hardware and homebrew tools name them: fire-left is the joystick-side button (read in
// joystick mode), fire-right the keypad-side one. A script is text: a NUL byte or a line
// longer than kMaxScriptLine characters refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest script read (a file or standard input), and its longest line.
inline constexpr uint32_t kMaxScriptBytes = 16u << 20;
inline constexpr size_t kMaxScriptLine = 4096;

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
};

struct InputEvent {
  uint32_t frame = 0;
  int controller = 0;
  ScriptInput input = ScriptInput::Keypad0;
  bool down = false;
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
