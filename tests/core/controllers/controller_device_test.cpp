#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/controllers/controller_device.h"
#include "core/machine/console_machine.h"

namespace {

struct ReadCase {
  const char* name;
  int controller;
  int direction;
  int button;
  std::vector<int> modeWrites;  // output ports written, in order, before the read
  int readPort;
  uint8_t expected;
};

class ControllerRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ControllerRead, ReturnsControllerByte) {
  const ReadCase& c = GetParam();
  ControllerDevice device;
  ASSERT_EQ(device.SetDirection(c.controller, c.direction), 1);
  ASSERT_EQ(device.SetButton(c.controller, c.button), 1);
  for (int port : c.modeWrites) device.WritePort(port, 0x00);
  EXPECT_EQ(device.ReadPort(c.readPort), c.expected);
}

// clang-format off
const ReadCase kReadCases[] = {
    {"NothingKeypad0", 0, 0, 0, {}, 0xFC, 0x7F},
    {"NothingKeypad1", 1, 0, 0, {}, 0xFF, 0x7F},
    {"NothingJoystick0", 0, 0, 0, {0xC0}, 0xFC, 0x7F},
    {"NothingJoystick1", 1, 0, 0, {0xC0}, 0xFF, 0x7F},
    {"Key5OnController0", 0, 0, 6, {}, 0xFC, 0x73},
    {"Key5NotOnController1", 0, 0, 6, {}, 0xFF, 0x7F},
    {"UpLeftController1AnyJoystickPort", 1, 6, 0, {0xD5}, 0xFF, 0x76},
    {"UpLeftNotOnController0", 1, 6, 0, {0xC0}, 0xFC, 0x7F},
    {"DirectionHiddenInKeypadMode", 1, 6, 0, {}, 0xFF, 0x7F},
    {"JoystickFireJoystickMode", 0, 0, 14, {0xC0}, 0xFC, 0x3F},
    {"JoystickFireKeypadMode", 0, 0, 14, {}, 0xFC, 0x7F},
    {"KeypadFireKeypadMode", 0, 0, 13, {}, 0xFC, 0x3F},
    {"KeypadFireJoystickMode", 0, 0, 13, {0xC0}, 0xFC, 0x7F},
    {"Port0xFDIsController0", 0, 0, 6, {}, 0xFD, 0x73},
    {"Port0xFEIsController1", 1, 0, 6, {}, 0xFE, 0x73},
    {"Port0xFEIsNotController0", 0, 0, 6, {}, 0xFE, 0x7F},
    {"StarReadsCode9", 0, 0, 12, {}, 0xFC, 0x79},
    {"HashReadsCode6", 0, 0, 11, {}, 0xFC, 0x76},
    {"Write0x90SelectsKeypad", 0, 0, 6, {0xC0, 0x90}, 0xFC, 0x73},
    {"Write0x9FSelectsKeypad", 0, 0, 6, {0xDF, 0x9F}, 0xFC, 0x73},
    {"OtherPortKeepsJoystickMode", 0, 1, 0, {0xC0, 0xA0, 0xE0, 0x40}, 0xFC, 0x7E},
    {"DownRightJoystick", 0, 7, 0, {0xC0}, 0xFC, 0x79},
    {"DirectionAndFireTogether", 1, 2, 14, {0xC0}, 0xFF, 0x3B},
    {"PortBelow0x20ReadsFF", 0, 0, 6, {}, 0x1C, 0xFF},
    {"OnlyLowEightBitsOfPort", 0, 0, 6, {}, 0x1FC, 0x73},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ControllerRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerDevice, EveryDigitReadsItsKeypadCode) {
  // Keypad codes of the digits 0-9.
  constexpr std::array<uint8_t, 10> kCodes = {10, 13, 7, 12, 2, 3, 14, 5, 1, 11};
  for (int controller = 0; controller < 2; ++controller) {
    for (int digit = 0; digit < 10; ++digit) {
      ControllerDevice device;
      device.SetButton(controller, digit + 1);
      EXPECT_EQ(device.ReadPort(0xFC | (controller << 1)), 0x70 | kCodes[digit])
          << "controller " << controller << " digit " << digit;
      EXPECT_EQ(device.ReadPort(0xFC | ((1 - controller) << 1)), 0x7F);
    }
  }
}

TEST(ControllerDevice, EveryDirectionReadsItsBits) {
  // Bits 0-3 of the joystick byte: up, right, down, left (active low).
  constexpr std::array<uint8_t, 9> kCleared = {0x0, 0x1, 0x4, 0x2, 0x8, 0x3, 0x9, 0x6, 0xC};
  for (int direction = 0; direction < 9; ++direction) {
    ControllerDevice device;
    device.WritePort(0xC0, 0xFF);
    device.SetDirection(1, direction);
    EXPECT_EQ(device.ReadPort(0xFF), 0x7F & ~kCleared[direction]) << "direction " << direction;
  }
}

TEST(ControllerDevice, DirectionsAndButtonsLeaveEachOtherAlone) {
  ControllerDevice device;
  device.SetButton(0, ControllerDevice::kJoystickFire);
  device.SetDirection(0, ControllerDevice::kRight);
  EXPECT_EQ(device.GetState(0), 0xFFFF & ~0x4000 & ~0x0200);
  device.SetDirection(0, ControllerDevice::kUpLeft);
  EXPECT_EQ(device.GetState(0), 0xFFFF & ~0x4000 & ~0x0900);  // fire still held
  device.SetButton(0, 5);
  EXPECT_EQ(device.GetState(0), (0xFFFF & ~0x0900 & ~0x000F) | 4);  // directions kept
  device.SetButton(0, ControllerDevice::kNoButton);
  device.SetDirection(0, ControllerDevice::kCentred);
  EXPECT_EQ(device.GetState(0), 0xFFFF);
  EXPECT_EQ(device.GetState(1), 0xFFFF);
}

TEST(ControllerDevice, ResetReleasesEverythingAndSelectsKeypad) {
  ControllerDevice device;
  EXPECT_EQ(device.Attach(0xE0), 1);
  EXPECT_EQ(device.GetAttachedPort(), 0xE0);
  device.SetButton(0, 3);
  device.SetDirection(1, 8);
  device.WritePort(0xC0, 0);
  ASSERT_EQ(device.GetMode(), ControllerMode::Joystick);
  device.Reset();
  EXPECT_EQ(device.GetMode(), ControllerMode::Keypad);
  EXPECT_EQ(device.GetState(0), 0xFFFF);
  EXPECT_EQ(device.GetState(1), 0xFFFF);
}

TEST(ControllerDevice, RefusesOutOfRangeArguments) {
  ControllerDevice device;
  device.SetButton(0, 4);
  device.SetDirection(0, 2);
  const uint16_t before = device.GetState(0);
  EXPECT_EQ(device.SetDirection(2, 1), 0);
  EXPECT_EQ(device.SetDirection(-1, 1), 0);
  EXPECT_EQ(device.SetDirection(0, 9), 0);
  EXPECT_EQ(device.SetDirection(0, -1), 0);
  EXPECT_EQ(device.SetButton(0, 15), 0);
  EXPECT_EQ(device.SetButton(0, -1), 0);
  EXPECT_EQ(device.SetButton(5, 1), 0);
  EXPECT_EQ(device.GetState(0), before);
  EXPECT_EQ(device.GetState(1), 0xFFFF);
}

TEST(ControllerDevice, ReachedThroughTheMachinePorts) {
  ConsoleMachine machine;
  ASSERT_EQ(machine.Initialize(), 1);
  Z80Cpu& cpu = machine.GetCpu();
  machine.GetControllers().SetButton(0, 6);
  machine.GetControllers().SetDirection(1, ControllerDevice::kDown);
  EXPECT_EQ(cpu.InputPort(0xFC), 0x73);
  EXPECT_EQ(cpu.InputPort(0xE2), 0x7F);
  cpu.OutputPort(0xC0, 0);
  EXPECT_EQ(cpu.InputPort(0xFF), 0x7B);
  cpu.OutputPort(0x80, 0);
  EXPECT_EQ(cpu.InputPort(0xE0), 0x73);
  machine.Reset();
  EXPECT_EQ(cpu.InputPort(0xFC), 0x7F);
}

}  // namespace
