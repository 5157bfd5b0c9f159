// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/controllers/hand_controller.h"

namespace {

using In = ControllerInput;

struct ByteCase {
  const char* name;
  uint32_t pressed;
  uint8_t joystick;  // the byte in joystick mode
  uint8_t keypad;    // and in keypad mode
};

class HandBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(HandBytes, DrivesItsByteInEachMode) {
  const ByteCase& c = GetParam();
  HandController hand;
  hand.SetInput({c.pressed, 3});
  EXPECT_EQ(hand.Read(ControllerMode::Joystick), c.joystick);
  EXPECT_EQ(hand.Read(ControllerMode::Keypad), c.keypad);
}

// Directions and fire are active low, bits 4-5 read high and bit 7 low; the keypad codes
// are the ones programs decode.
// clang-format off
const ByteCase kByteCases[] = {
    {"Nothing", 0, 0x7F, 0x7F},
    {"Up", In::kUp, 0x7E, 0x7F},
    {"Right", In::kRight, 0x7D, 0x7F},
    {"Down", In::kDown, 0x7B, 0x7F},
    {"Left", In::kLeft, 0x77, 0x7F},
    {"UpRight", In::kUp | In::kRight, 0x7C, 0x7F},
    {"UpLeft", In::kUp | In::kLeft, 0x76, 0x7F},
    {"DownRight", In::kDown | In::kRight, 0x79, 0x7F},
    {"DownLeft", In::kDown | In::kLeft, 0x73, 0x7F},
    {"FireLeft", In::kFireLeft, 0x3F, 0x7F},
    {"FireRight", In::kFireRight, 0x7F, 0x3F},
    {"DownWithFireLeft", In::kDown | In::kFireLeft, 0x3B, 0x7F},
    {"Key0", In::Keypad(0), 0x7F, 0x7A},
    {"Key1", In::Keypad(1), 0x7F, 0x7D},
    {"Key2", In::Keypad(2), 0x7F, 0x77},
    {"Key3", In::Keypad(3), 0x7F, 0x7C},
    {"Key4", In::Keypad(4), 0x7F, 0x72},
    {"Key5", In::Keypad(5), 0x7F, 0x73},
    {"Key6", In::Keypad(6), 0x7F, 0x7E},
    {"Key7", In::Keypad(7), 0x7F, 0x75},
    {"Key8", In::Keypad(8), 0x7F, 0x71},
    {"Key9", In::Keypad(9), 0x7F, 0x7B},
    {"StarReadsCode9", In::kStar, 0x7F, 0x79},
    {"HashReadsCode6", In::kHash, 0x7F, 0x76},
    {"KeyWithFireRight", In::Keypad(5) | In::kFireRight, 0x7F, 0x33},
    {"KeyAndDirectionApart", In::Keypad(5) | In::kLeft, 0x77, 0x73},
    // The fire buttons are lines of their own: both and a key read together.
    {"BothFiresAndAKey", In::kFireLeft | In::kFireRight | In::Keypad(5), 0x3F, 0x33},
    {"BothFiresAndADirection", In::kFireLeft | In::kFireRight | In::kUp, 0x3E, 0x3F},
    // The keypad's matrix: several keys pull low the lines of each, so their codes AND.
    {"SevenTwoHashReadCode4", In::Keypad(7) | In::Keypad(2) | In::kHash, 0x7F, 0x74},
    {"StarAndHashReadCode0", In::kStar | In::kHash, 0x7F, 0x70},
    {"OneAndTwoReadAsSeven", In::Keypad(1) | In::Keypad(2), 0x7F, 0x75},
    {"EightAndFourReadCode0", In::Keypad(8) | In::Keypad(4), 0x7F, 0x70},
    {"InputsItLacksIgnored", In::kPurple | In::kBlue | In::kPedal, 0x7F, 0x7F},
    {"ActionButtonsOnlyWithThem", In::Keypad(0) | In::kPurple, 0x7F, 0x7A},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Inputs, HandBytes, ::testing::ValuesIn(kByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandController, EachInputReplacesTheLastAndResetReleases) {
  HandController hand;
  hand.SetInput({In::kUp | In::kFireLeft});
  ASSERT_EQ(hand.Read(ControllerMode::Joystick), 0x3E);
  hand.SetInput({In::kRight});
  EXPECT_EQ(hand.Read(ControllerMode::Joystick), 0x7D);
  hand.SetInput({In::kLeft | In::Keypad(3)});
  hand.Reset();
  EXPECT_EQ(hand.Read(ControllerMode::Joystick), 0x7F);
  EXPECT_EQ(hand.Read(ControllerMode::Keypad), 0x7F);
}

}  // namespace
