// SPDX-License-Identifier: MIT
#include "frontends/headless/input_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>
#include <utility>

namespace {

// Turns a controller script's text into input events ordered by frame, or into an error that names
// the first line it cannot read. ParseInputScript cuts the text into lines and words, picks the
// line's form by its third word, and passes numbers to ParseUnsigned or ParsePulses and button
// names to ScriptInputFromName. The name table serves both that lookup and the listing from
// ScriptInputNames, so a new input needs a row here and a larger array length. A length beyond the
// rows would leave null names for the lookup to compare with.
constexpr std::array<std::pair<const char*, ScriptInput>, 21> kInputNames = {{
    {"keypad-0", ScriptInput::Keypad0},
    {"keypad-1", ScriptInput::Keypad1},
    {"keypad-2", ScriptInput::Keypad2},
    {"keypad-3", ScriptInput::Keypad3},
    {"keypad-4", ScriptInput::Keypad4},
    {"keypad-5", ScriptInput::Keypad5},
    {"keypad-6", ScriptInput::Keypad6},
    {"keypad-7", ScriptInput::Keypad7},
    {"keypad-8", ScriptInput::Keypad8},
    {"keypad-9", ScriptInput::Keypad9},
    {"keypad-star", ScriptInput::KeypadStar},
    {"keypad-hash", ScriptInput::KeypadHash},
    {"fire-left", ScriptInput::FireLeft},
    {"fire-right", ScriptInput::FireRight},
    {"up", ScriptInput::Up},
    {"down", ScriptInput::Down},
    {"left", ScriptInput::Left},
    {"right", ScriptInput::Right},
    {"purple", ScriptInput::Purple},
    {"blue", ScriptInput::Blue},
    {"pedal", ScriptInput::Pedal},
}};

constexpr const char* kForms =
    "expected \"FRAME CONTROLLER INPUT down|up\", \"FRAME CONTROLLER spin N\" or "
    "\"FRAME CONTROLLER roll DX DY\"";

// from_chars takes no leading space or sign for an unsigned type, and the end test refuses
// leftovers such as "12x". A number past 32 bits, 4294967296 for one, fails through ec.
bool ParseUnsigned(const std::string& text, uint32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// A count of pulses: a signed number within the script's bound.
bool ParsePulses(const std::string& text, int32_t& value) {
  // from_chars reads a minus sign but not a plus, so "+5" is read from its second character.
  const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && value >= -kMaxScriptPulses && value <= kMaxScriptPulses;
}

}  // namespace

std::optional<ScriptInput> ScriptInputFromName(const std::string& name) {
  for (const auto& [text, input] : kInputNames) {
    if (name == text) return input;
  }
  return std::nullopt;
}

std::string ScriptInputNames() {
  std::string names;
  for (const auto& [text, input] : kInputNames) {
    if (!names.empty()) names += ' ';
    names += text;
  }
  return names;
}

InputScript ParseInputScript(std::string_view text) {
  InputScript script;
  int number = 0;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string line(text.substr(0, newline));
    // A last line without a newline takes all that remains; otherwise the newline goes too, so a
    // final one adds no empty line.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.find('\0') != std::string::npos) {
      script.error = where + "a NUL byte: the script is not text";
      return script;
    }
    // Measured before the comment is cut off, so a long comment refuses the script as well.
    if (line.size() > kMaxScriptLine) {
      script.error = where + "longer than " + std::to_string(kMaxScriptLine) +
                     " characters: the script is not text";
      return script;
    }
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // Splitting on white space also drops the carriage return of a CRLF line.
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty()) continue;

    const bool spin = words.size() >= 3 && words[2] == "spin";
    const bool roll = words.size() >= 3 && words[2] == "roll";
    // The exact count makes the indexing below valid: words[3] exists for each form, and a roll's
    // two numbers fill pulses[0] and pulses[1]. "120 0 roll 3" has four words and is refused.
    if (words.size() != (roll ? 5u : 4u)) {
      script.error = where + kForms;
      return script;
    }
    InputEvent event;
    uint32_t controller = 0;
    if (!ParseUnsigned(words[0], event.frame)) {
      script.error = where + "bad frame number \"" + words[0] + "\"";
      return script;
    }
    if (!ParseUnsigned(words[1], controller) || controller > 1) {
      script.error = where + "controller must be 0 or 1";
      return script;
    }
    event.controller = static_cast<int>(controller);
    if (spin || roll) {
      event.kind = spin ? EventKind::Spin : EventKind::Roll;
      for (size_t i = 3; i < words.size(); ++i) {
        if (!ParsePulses(words[i], event.pulses[i - 3])) {
          script.error = where + "bad pulse count \"" + words[i] + "\" (" +
                         std::to_string(-kMaxScriptPulses) + " to " +
                         std::to_string(kMaxScriptPulses) + ")";
          return script;
        }
      }
    } else {
      const auto input = ScriptInputFromName(words[2]);
      if (!input) {
        script.error = where + "unknown input \"" + words[2] + "\"";
        return script;
      }
      event.input = *input;
      if (words[3] != "down" && words[3] != "up") {
        script.error = where + "expected down or up, not \"" + words[3] + "\"";
        return script;
      }
      event.down = words[3] == "down";
    }
    // Blank and comment lines were counted too, so this matches an editor's numbering.
    event.line = number;
    script.events.push_back(event);
  }
  // Lines may come in any frame order: frames 10, 5, 10 become 5, 10, 10. The sort must be stable,
  // or a down and an up in the same frame could change places. An error returns before this point
  // with the earlier events still in the list, so callers must look at error first.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return script;
}
