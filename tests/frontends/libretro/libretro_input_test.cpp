// SPDX-License-Identifier: MIT
// The RetroPad and keyboard input beyond the basic buttons: the pads read as one bitmask
// where the front end offers it, the right stick's keypad keys, and a keyboard layout that
// leaves RetroArch's default hotkeys alone. The controller program shows what each
// controller holds; the headless runner's picture of the same input is the reference.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/libretro/libretro_test_support.h"
#include "tests/frontends/libretro/test_front_end.h"

namespace {

struct Input {
  unsigned port, device, index, id;
  int16_t value;
};

// The controller program's frame 120 with `inputs` held from frame 60.
Frame HeldFrame(const std::vector<Input>& inputs, bool bitmasks = true,
                const std::vector<std::pair<std::string, std::string>>& options = {}) {
  TestFrontEnd front;
  front.bitmasks = bitmasks;
  for (const auto& [key, value] : options) front.SetOption(key, value);
  EXPECT_TRUE(front.LoadFile(kControllerRom)) << front.log;
  front.Run(60);
  for (const Input& input : inputs) {
    front.Press(input.port, input.device, input.id, input.value, input.index);
  }
  front.Run(60);
  return front.frame;
}

constexpr unsigned kPad = RETRO_DEVICE_JOYPAD;
constexpr unsigned kStick = RETRO_DEVICE_ANALOG;
constexpr unsigned kRight = RETRO_DEVICE_INDEX_ANALOG_RIGHT;

}  // namespace

// The same input whether the front end answers each button or all of them in one mask; with
// the mask the core asks for no button on its own.
TEST(LibretroInput, BitmaskOrSingleButtonsTheSame) {
  const struct {
    Input input;
    const char* script;
  } cases[] = {
      {{0, kPad, 0, RETRO_DEVICE_ID_JOYPAD_X, 1}, "60 0 keypad-1 down\n"},
      {{0, kPad, 0, RETRO_DEVICE_ID_JOYPAD_B, 1}, "60 0 fire-left down\n"},
      {{1, kPad, 0, RETRO_DEVICE_ID_JOYPAD_UP, 1}, "60 1 up down\n"},
      // R3 is the mask's bit 15, its sign bit.
      {{0, kPad, 0, RETRO_DEVICE_ID_JOYPAD_R3, 1}, "60 0 keypad-7 down\n"},
  };
  for (const auto& c : cases) {
    const RgbFrame expected = HeadlessFrame(kControllerRom, 120, c.script);
    for (const bool bitmasks : {true, false}) {
      SCOPED_TRACE(std::string(c.script) + (bitmasks ? " by mask" : " by button"));
      EXPECT_EQ(DifferingPixels(HeldFrame({c.input}, bitmasks), expected), 0u);
    }
  }
  for (const bool bitmasks : {true, false}) {
    TestFrontEnd front;
    front.bitmasks = bitmasks;
    ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
    front.Run(2);
    std::set<unsigned> buttons;
    for (const auto& [device, id] : front.queried) {
      if (device == kPad) buttons.insert(id);
    }
    if (bitmasks) {
      EXPECT_EQ(buttons, std::set<unsigned>{RETRO_DEVICE_ID_JOYPAD_MASK});
    } else {
      EXPECT_EQ(buttons.count(RETRO_DEVICE_ID_JOYPAD_MASK), 0u);
      EXPECT_EQ(buttons.size(), 16u);
    }
  }
}

// Ten buttons for twelve keys: 9 and 0 on the right stick, pushed left and right past half
// way; up and down take a key through their options.
TEST(LibretroInput, RightStickPressesNineAndZero) {
  const struct {
    Input input;
    const char* script;
    std::vector<std::pair<std::string, std::string>> options;
  } cases[] = {
      {{0, kStick, kRight, RETRO_DEVICE_ID_ANALOG_X, -30000}, "60 0 keypad-9 down\n", {}},
      {{1, kStick, kRight, RETRO_DEVICE_ID_ANALOG_X, 30000}, "60 1 keypad-0 down\n", {}},
      {{0, kStick, kRight, RETRO_DEVICE_ID_ANALOG_X, -10000}, "", {}},
      {{0, kStick, kRight, RETRO_DEVICE_ID_ANALOG_Y, 30000}, "", {}},
      {{0, kStick, kRight, RETRO_DEVICE_ID_ANALOG_Y, 30000},
       "60 0 keypad-5 down\n",
       {{"zantorwin_pad_rs_down", "5"}}},
      {{0, kStick, kRight, RETRO_DEVICE_ID_ANALOG_X, -30000},
       "",
       {{"zantorwin_pad_rs_left", "none"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(DifferingPixels(HeldFrame({c.input}, true, c.options),
                              HeadlessFrame(kControllerRom, 120, c.script)),
              0u);
  }
}

// RetroArch's default hotkeys and player 1's keys (Debian's RetroArch 1.14, its saved
// configuration): a key the core reads among them would do both, as the numeric keypad's
// '-' once pressed controller 2's '#' and turned the volume down.
TEST(LibretroInput, KeyboardLeavesRetroArchsHotkeysAlone) {
  const std::set<unsigned> retroArch = {
      // Hotkeys.
      RETROK_F1, RETROK_F2, RETROK_F3, RETROK_F4, RETROK_F5, RETROK_F6, RETROK_F7, RETROK_F8,
      RETROK_F9, RETROK_F11, RETROK_ESCAPE, RETROK_SPACE, RETROK_l, RETROK_e, RETROK_k, RETROK_o,
      RETROK_p, RETROK_i, RETROK_h, RETROK_r, RETROK_m, RETROK_n, RETROK_COMMA, RETROK_u, RETROK_f,
      RETROK_t, RETROK_y, RETROK_BACKQUOTE, RETROK_SCROLLOCK, RETROK_KP_PLUS, RETROK_KP_MINUS,
      // Player 1's RetroPad.
      RETROK_x, RETROK_z, RETROK_a, RETROK_s, RETROK_q, RETROK_w, RETROK_RETURN, RETROK_RSHIFT,
      RETROK_UP, RETROK_DOWN, RETROK_LEFT, RETROK_RIGHT};
  std::set<unsigned> keys;
  {
    TestFrontEnd front;
    ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
    front.Run(1);
    for (const auto& [device, id] : front.queried) {
      if (device == RETRO_DEVICE_KEYBOARD) keys.insert(id);
    }
  }
  EXPECT_EQ(keys.size(), 24u) << "twelve keys of each controller";
  for (const unsigned key : keys) EXPECT_EQ(retroArch.count(key), 0u) << "RETROK " << key;

  // Controller 2's '#' on the numeric keypad's '.', as Start presses it on its pad.
  const Frame hash = HeldFrame({{1, kPad, 0, RETRO_DEVICE_ID_JOYPAD_START, 1}});
  EXPECT_NE(hash.pixels, HeldFrame({}).pixels);
  EXPECT_EQ(HeldFrame({{0, RETRO_DEVICE_KEYBOARD, 0, RETROK_KP_PERIOD, 1}}).pixels, hash.pixels);
}
