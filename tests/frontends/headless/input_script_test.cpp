// SPDX-License-Identifier: MIT
#include "frontends/headless/input_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InputScript Parse(const std::string& text) {
  return ParseInputScript(text);
}

TEST(InputScript, ReadsEventsSortedByFrameWithComments) {
  const InputScript script = Parse(
      "# warm-up\n"
      "30 0 right up   # let go\n"
      "\n"
      "   10 0 right down\n"
      "10 1 keypad-hash down\n"
      "12 1 fire-left down\n");
  ASSERT_TRUE(script.error.empty()) << script.error;
  ASSERT_EQ(script.events.size(), 4u);
  EXPECT_EQ(script.events[0].frame, 10u);
  EXPECT_EQ(script.events[0].input, ScriptInput::Right);
  EXPECT_TRUE(script.events[0].down);
  EXPECT_EQ(script.events[1].controller, 1);
  EXPECT_EQ(script.events[1].input, ScriptInput::KeypadHash);
  EXPECT_EQ(script.events[2].input, ScriptInput::FireLeft);
  EXPECT_EQ(script.events[3].frame, 30u);
  EXPECT_FALSE(script.events[3].down);
}

TEST(InputScript, KnowsEveryInputName) {
  const char* names[] = {
      "keypad-0", "keypad-1", "keypad-2", "keypad-3",    "keypad-4",    "keypad-5",  "keypad-6",
      "keypad-7", "keypad-8", "keypad-9", "keypad-star", "keypad-hash", "fire-left", "fire-right",
      "up",       "down",     "left",     "right",       "purple",      "blue",      "pedal"};
  for (size_t i = 0; i < std::size(names); ++i) {
    const auto input = ScriptInputFromName(names[i]);
    ASSERT_TRUE(input.has_value()) << names[i];
    EXPECT_EQ(static_cast<size_t>(*input), i) << names[i];
  }
  EXPECT_FALSE(ScriptInputFromName("keypad-10").has_value());
}

TEST(InputScript, ReadsSpinsAndRolls) {
  const InputScript script = Parse(
      "5 1 spin -3\n"
      "4 0 roll +2 -2   # the trackball\n"
      "5 0 spin 4096\n"
      "6 1 pedal down\n");
  ASSERT_TRUE(script.error.empty()) << script.error;
  ASSERT_EQ(script.events.size(), 4u);
  EXPECT_EQ(script.events[0].kind, EventKind::Roll);
  EXPECT_EQ(script.events[0].pulses, (std::array<int32_t, 2>{2, -2}));
  EXPECT_EQ(script.events[1].kind, EventKind::Spin);
  EXPECT_EQ(script.events[1].controller, 1);
  EXPECT_EQ(script.events[1].pulses[0], -3);
  EXPECT_EQ(script.events[2].pulses[0], 4096);
  EXPECT_EQ(script.events[3].kind, EventKind::Button);
  EXPECT_EQ(script.events[3].input, ScriptInput::Pedal);
  EXPECT_TRUE(script.events[3].down);
}

TEST(InputScript, RejectsMalformedLinesWithTheirNumber) {
  const struct {
    std::string text;
    const char* fragment;
  } cases[] = {
      // Not text: what a device or a binary file gives.
      {std::string("1 0 up down\n2 0 up\0down\n", 24), "line 2: a NUL byte"},
      {std::string(100, '\0'), "line 1: a NUL byte"},
      {"# fine\n" + std::string(kMaxScriptLine + 1, ' ') + "\n", "line 2: longer than 4096"},
      {"1 0 up\n", "line 1"},
      {"\n\nx 0 up down\n", "line 3: bad frame"},
      {"-1 0 up down\n", "bad frame"},
      {"1 2 up down\n", "controller must be 0 or 1"},
      {"1 0 jump down\n", "unknown input \"jump\""},
      {"1 0 up pressed\n", "expected down or up"},
      {"1 0 up down extra\n", "line 1"},
      {"99999999999 0 up down\n", "bad frame"},
      {"1 0 spin\n", "expected \"FRAME CONTROLLER INPUT down|up\", \"FRAME CONTROLLER spin N\""},
      {"1 0 spin 1 2\n", "line 1: expected"},
      {"1 0 roll 1\n", "FRAME CONTROLLER roll DX DY"},
      {"1 0 spin x\n", "bad pulse count \"x\" (-4096 to 4096)"},
      {"1 0 spin 4097\n", "bad pulse count \"4097\""},
      {"1 0 roll 1 -5000\n", "bad pulse count \"-5000\""},
      {"1 0 spin 2.5\n", "bad pulse count"},
      {"1 2 spin 1\n", "controller must be 0 or 1"},
  };
  for (const auto& c : cases) {
    const InputScript script = Parse(c.text);
    EXPECT_NE(script.error.find(c.fragment), std::string::npos)
        << c.text << " gave: " << script.error;
  }
}

}  // namespace
