// SPDX-License-Identifier: MIT
// The libretro core's controller types and save RAM: the devices it offers each port, the
// Super Action Controller's buttons and the spinners from a pad's mouse as the headless
// runner's script gives them (the same pictures), the Roller Controller over both ports,
// and the Activision cartridge's EEPROM as the save RAM.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "frontends/headless/headless_runner.h"
#include "frontends/headless/media_files.h"
#include "tests/frontends/libretro/libretro_test_support.h"
#include "tests/frontends/libretro/test_front_end.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kSpinner = kRomDir + "cvbasic_spinner.rom";
const std::string kSuperAction = kRomDir + "cvbasic_controller_sac.rom";

constexpr unsigned kSuperActionDevice = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 1);
constexpr unsigned kRollerDevice = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 2);

bool SamePicture(const Frame& frame, const RgbFrame& expected) {
  return DifferingPixels(frame, expected) == 0;
}

std::string EveryFrame(int first, int last, const std::string& event) {
  std::string script;
  for (int frame = first; frame < last; ++frame)
    script += std::to_string(frame) + " " + event + "\n";
  return script;
}

TEST(LibretroControllers, EachPortOffersTheTypes) {
  TestFrontEnd front;
  const std::vector<std::pair<std::string, unsigned>> devices = {
      {"Hand controller", RETRO_DEVICE_JOYPAD},
      {"Super Action Controller", kSuperActionDevice},
      {"Roller Controller", kRollerDevice},
      {"Driving controller", RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 3)},
      {"None", RETRO_DEVICE_NONE}};
  ASSERT_EQ(front.controllerDevices.size(), 2u);
  EXPECT_EQ(front.controllerDevices[0], devices);
  EXPECT_EQ(front.controllerDevices[1], devices);
}

// The Super Action Controller's purple button on L2, blue on R2; another device number
// leaves the port as it was.
TEST(LibretroControllers, SuperActionButtonsShowAsTheRunnersDo) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kSuperAction)) << front.log;
  front.api.setControllerPortDevice(0, kSuperActionDevice);
  front.api.setControllerPortDevice(1, kSuperActionDevice);
  front.api.setControllerPortDevice(1, RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_JOYPAD, 9));
  front.Run(60);
  front.Press(0, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_L2);
  front.Press(1, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_R2);
  front.Run(30);
  const std::array<ControllerType, 2> both = {ControllerType::SuperAction,
                                              ControllerType::SuperAction};
  EXPECT_TRUE(SamePicture(
      front.frame, HeadlessFrame(kSuperAction, 90, "60 0 purple down\n60 1 blue down\n", both)));
  EXPECT_FALSE(SamePicture(front.frame, HeadlessFrame(kSuperAction, 90, "", both)));
}

// Six units of the mouse a frame are three pulses: the spinner program's picture is the
// runner's with `spin 3` each frame; the Roller Controller takes both ports, its trackball
// port 0's mouse.
TEST(LibretroControllers, TheMouseTurnsTheSpinnersAsTheScriptDoes) {
  const struct {
    const char* name;
    unsigned device;
    int16_t dx, dy;
    std::array<ControllerType, 2> types;
    std::string script;
  } cases[] = {
      {"super action",
       kSuperActionDevice,
       6,
       0,
       {ControllerType::SuperAction, ControllerType::Hand},
       EveryFrame(120, 180, "0 spin 3")},
      {"roller",
       kRollerDevice,
       4,
       4,
       {ControllerType::Roller, ControllerType::Roller},
       EveryFrame(120, 180, "0 roll 2 -2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrontEnd front;
    ASSERT_TRUE(front.LoadFile(kSpinner)) << front.log;
    front.api.setControllerPortDevice(0, c.device);
    front.Run(120);
    front.Press(0, RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X, c.dx);
    front.Press(0, RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_Y, c.dy);
    front.Run(60);
    front.ReleaseAll();
    front.Run(20);
    const RgbFrame expected = HeadlessFrame(kSpinner, 200, c.script, c.types);
    EXPECT_TRUE(SamePicture(front.frame, expected));
    EXPECT_FALSE(SamePicture(front.frame, HeadlessFrame(kSpinner, 200, "", c.types)));
  }
}

// The Super Action Controller's right stick X is its speed roller, in place of the keys 9
// and 0 it presses on a hand controller: full left is four pulses back a frame.
TEST(LibretroControllers, TheRightStickIsTheSpeedRollerNotKeys) {
  const std::array<ControllerType, 2> action = {ControllerType::SuperAction, ControllerType::Hand};
  const struct {
    std::string rom;
    std::string script;
  } cases[] = {{kSpinner, EveryFrame(120, 180, "0 spin -4")}, {kSuperAction, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rom);
    TestFrontEnd front;
    ASSERT_TRUE(front.LoadFile(c.rom)) << front.log;
    front.api.setControllerPortDevice(0, kSuperActionDevice);
    front.Run(120);
    front.Press(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_ID_ANALOG_X, -32768,
                RETRO_DEVICE_INDEX_ANALOG_RIGHT);
    front.Run(60);
    EXPECT_TRUE(SamePicture(front.frame, HeadlessFrame(c.rom, 180, c.script, action)));
  }
  // The keypad program shows the key the hand controller's stick would press, so the
  // comparison above would see it.
  EXPECT_NE(HeadlessFrame(kSuperAction, 180, "", action).rgb,
            HeadlessFrame(kSuperAction, 180, "120 0 keypad-9 down\n", action).rgb);
}

// A type plugged after the load, spinners and their pulses in the state, keeps the size the
// front end reserved at the load: the state is written, and loads back to the same picture.
TEST(LibretroControllers, StatesWithSpinnersKeepTheReservedSize) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kSpinner)) << front.log;
  const size_t size = front.api.serializeSize();
  ASSERT_GT(size, 0u);
  front.api.setControllerPortDevice(0, kRollerDevice);
  front.Run(120);
  front.Press(0, RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X, 6);
  front.Press(0, RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_Y, -6);
  front.Run(1);
  EXPECT_EQ(front.api.serializeSize(), size);
  std::vector<uint8_t> state(size);
  ASSERT_TRUE(front.api.serialize(state.data(), state.size())) << front.log;
  front.Run(30);
  const Frame later = front.frame;
  ASSERT_TRUE(front.api.unserialize(state.data(), state.size())) << front.log;
  front.Run(30);
  EXPECT_EQ(front.frame.pixels, later.pixels);
}

// The save RAM is the cartridge's EEPROM, 32 KB for the board's default part: what the
// front end put there is what the program reads, and what it wrote is there to be kept.
TEST(LibretroControllers, TheEepromIsTheSaveRam) {
  {
    TestFrontEnd standard;
    ASSERT_TRUE(standard.LoadFile(kSpinner)) << standard.log;
    EXPECT_EQ(standard.api.getMemorySize(RETRO_MEMORY_SAVE_RAM), 0u);
    EXPECT_EQ(standard.api.getMemoryData(RETRO_MEMORY_SAVE_RAM), nullptr);
  }
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(ZW_ACTIVISION_ROM)) << front.log;
  ASSERT_EQ(front.api.getMemorySize(RETRO_MEMORY_SAVE_RAM), 32768u);
  auto* eeprom = static_cast<uint8_t*>(front.api.getMemoryData(RETRO_MEMORY_SAVE_RAM));
  ASSERT_NE(eeprom, nullptr);
  eeprom[0x100] = 41;  // as a front end loads a kept file before the first frame
  front.Run(5);
  EXPECT_EQ(eeprom[0x100], 42);
  EXPECT_EQ(eeprom[0x101], 0x5A);
  const auto* ram = static_cast<const uint8_t*>(front.api.getMemoryData(RETRO_MEMORY_SYSTEM_RAM));
  EXPECT_EQ(ram[0x021], 42) << "the count the program kept at 0x7021";
}

}  // namespace
