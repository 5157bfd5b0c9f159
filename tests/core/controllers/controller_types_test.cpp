// SPDX-License-Identifier: MIT
// Each controller type's byte in both modes for what is pressed, and the rule that puts the
// Roller Controller into both ports.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/controllers/controller_types.h"

namespace {

using In = ControllerInput;
using Type = ControllerType;

struct TypeCase {
  const char* name;
  Type type;
  uint32_t pressed;
  uint8_t joystick;
  uint8_t keypad;
};

class TypeBytes : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeBytes, DrivesItsByteInEachMode) {
  const TypeCase& c = GetParam();
  const auto controller = CreateController(c.type);
  ASSERT_NE(controller, nullptr);
  controller->SetInput({c.pressed});
  EXPECT_EQ(controller->Read(ControllerMode::Joystick), c.joystick);
  EXPECT_EQ(controller->Read(ControllerMode::Keypad), c.keypad);
  controller->Reset();
  EXPECT_EQ(controller->Read(ControllerMode::Joystick), 0x7F);
}

// clang-format off
const TypeCase kTypeCases[] = {
    // The Super Action Controller: yellow and orange are the fire buttons, purple (8) and
    // blue (4) keypad codes on the keypad's lines, ANDed with any key held.
    {"SacNothing", Type::SuperAction, 0, 0x7F, 0x7F},
    {"SacYellowOrangeAndAKey", Type::SuperAction, In::kFireLeft | In::kFireRight | In::Keypad(5),
     0x3F, 0x33},
    {"SacPurple", Type::SuperAction, In::kPurple, 0x7F, 0x78},
    {"SacBlue", Type::SuperAction, In::kBlue, 0x7F, 0x74},
    {"SacPurpleAndBlue", Type::SuperAction, In::kPurple | In::kBlue, 0x7F, 0x70},
    {"SacBlueAndKey3", Type::SuperAction, In::kBlue | In::Keypad(3), 0x7F, 0x74},
    {"SacJoystick", Type::SuperAction, In::kDown | In::kRight, 0x79, 0x7F},
    {"SacNoPedal", Type::SuperAction, In::kPedal, 0x7F, 0x7F},
    // The Roller Controller's ports carry the hand controllers plugged into it.
    {"RollerHand", Type::Roller, In::kUp | In::kFireLeft | In::Keypad(9), 0x3E, 0x7B},
    {"RollerNoActionButtons", Type::Roller, In::kPurple, 0x7F, 0x7F},
    // The driving controller: the pedal on the joystick side's fire line, nothing else.
    {"DrivingNothing", Type::Driving, 0, 0x7F, 0x7F},
    {"DrivingPedal", Type::Driving, In::kPedal, 0x3F, 0x7F},
    {"DrivingNoJoystickOrKeypad", Type::Driving, In::kUp | In::kFireLeft | In::Keypad(1),
     0x7F, 0x7F},
    // An empty port.
    {"NoneAnything", Type::None, In::kUp | In::kFireRight | In::Keypad(1), 0x7F, 0x7F},
    {"HandAsBefore", Type::Hand, In::kLeft | In::kFireRight, 0x77, 0x3F},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Types, TypeBytes, testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerTypes, TheSpinnerTypesHaveASpinner) {
  for (const Type type : ControllerTypes()) {
    const bool spinner = type == Type::SuperAction || type == Type::Roller || type == Type::Driving;
    EXPECT_EQ(HasSpinner(type), spinner) << ControllerTypeName(type);
    EXPECT_EQ(CreateController(type)->GetSpinner() != nullptr, spinner);
    EXPECT_FALSE(ControllerTypeTitle(type).empty());
  }
  EXPECT_EQ(ControllerTypeTitle(Type::SuperAction), "Super Action Controller");
  EXPECT_FALSE(HasSpinner(static_cast<Type>(99)));
}

// The Roller Controller takes both ports; another type chosen for one of them leaves a hand
// controller in the other.
TEST(ControllerTypes, TheRollerControllerTakesBothPorts) {
  const struct {
    std::array<Type, 2> before;
    int port;
    Type chosen;
    std::array<Type, 2> after;
  } cases[] = {
      {{Type::Hand, Type::Hand}, 0, Type::Roller, {Type::Roller, Type::Roller}},
      {{Type::SuperAction, Type::Driving}, 1, Type::Roller, {Type::Roller, Type::Roller}},
      {{Type::Roller, Type::Roller}, 0, Type::SuperAction, {Type::SuperAction, Type::Hand}},
      {{Type::Roller, Type::Roller}, 1, Type::None, {Type::Hand, Type::None}},
      {{Type::Roller, Type::Roller}, 1, Type::Roller, {Type::Roller, Type::Roller}},
      {{Type::Hand, Type::Driving}, 0, Type::SuperAction, {Type::SuperAction, Type::Driving}},
      {{Type::Hand, Type::Hand}, 2, Type::Roller, {Type::Hand, Type::Hand}},
      {{Type::Hand, Type::Hand}, 0, static_cast<Type>(9), {Type::Hand, Type::Hand}},
  };
  for (const auto& c : cases) {
    std::array<Type, 2> types = c.before;
    ChooseControllerType(types, c.port, c.chosen);
    EXPECT_EQ(types, c.after) << c.port << " " << static_cast<int>(c.chosen);
  }
}

}  // namespace
