// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL.h>

#include "host/input/host_input.h"
#include "host/input/sdl_joysticks.h"

namespace {

// Every test leaves SDL's device list as it found it; virtual joysticks stand in for real
// ones so that nothing depends on what is plugged into the machine.
class SdlJoysticksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!joysticks.IsAvailable()) GTEST_SKIP() << "SDL joystick subsystem unavailable";
    realDevices = SDL_NumJoysticks();
  }

  // Attaches a virtual joystick and returns its SDL handle (opened for setting values).
  SDL_Joystick* AttachVirtual(int axes, int buttons, int hats) {
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    if (index < 0) return nullptr;
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    if (handle) virtualIds.push_back(SDL_JoystickInstanceID(handle));
    return handle;
  }

  void DetachVirtual(SDL_Joystick* handle) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(handle);
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
    SDL_JoystickClose(handle);
    std::erase(virtualIds, id);
  }

  void TearDown() override {
    for (SDL_JoystickID id : std::vector<SDL_JoystickID>(virtualIds)) {
      DetachVirtual(SDL_JoystickFromInstanceID(id));
    }
  }

  SdlJoysticks joysticks;
  int realDevices = 0;
  std::vector<SDL_JoystickID> virtualIds;
};

TEST_F(SdlJoysticksTest, NoDevicesMeansNoReads) {
  joysticks.Refresh();
  // Real devices that cannot be opened (no permission) get no number.
  const int count = joysticks.GetDeviceCount();
  EXPECT_LE(count, realDevices);
  const int32_t absent = count;  // the first number with nothing behind it
  JoystickCaps caps;
  JoystickPosition position{1, 2, 3};
  EXPECT_FALSE(joysticks.GetCaps(absent, caps));
  EXPECT_FALSE(joysticks.GetPosition(absent, position));
  EXPECT_EQ(position, (JoystickPosition{1, 2, 3}));
  for (int32_t number : {-1, SdlJoysticks::kMaxJoysticks, INT32_MAX, INT32_MIN}) {
    EXPECT_FALSE(joysticks.GetCaps(number, caps)) << number;
    EXPECT_FALSE(joysticks.GetPosition(number, position)) << number;
  }
}

TEST_F(SdlJoysticksTest, ReadsAxesButtonsAndHat) {
  if (realDevices != 0) GTEST_SKIP() << "real joysticks present";
  SDL_Joystick* pad = AttachVirtual(2, 40, 1);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  joysticks.Refresh();
  ASSERT_EQ(joysticks.GetDeviceCount(), 1);

  JoystickCaps caps;
  ASSERT_TRUE(joysticks.GetCaps(0, caps));
  EXPECT_EQ(caps.xMin, -32768);
  EXPECT_EQ(caps.xMax, 32767);
  EXPECT_EQ(caps.yMin, -32768);
  EXPECT_EQ(caps.yMax, 32767);
  EXPECT_EQ(caps.buttonCount, 32u);  // what fits the mask

  struct Case {
    Sint16 x, y;
    Uint8 hat;
    int32_t expectedX, expectedY;
  };
  const Case cases[] = {
      {0, 0, SDL_HAT_CENTERED, 0, 0},
      {SdlJoysticks::kDeadZone, -SdlJoysticks::kDeadZone, SDL_HAT_CENTERED, 0, 0},
      {SdlJoysticks::kDeadZone + 1, -SdlJoysticks::kDeadZone - 1, SDL_HAT_CENTERED,
       SdlJoysticks::kDeadZone + 1, -SdlJoysticks::kDeadZone - 1},
      {-32768, 32767, SDL_HAT_CENTERED, -32768, 32767},
      {0, 0, SDL_HAT_LEFTUP, -32768, -32768},
      {0, 0, SDL_HAT_RIGHTDOWN, 32767, 32767},
      {20000, 20000, SDL_HAT_UP, 20000, -32768},  // the hat overrides only its own axis
  };
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualAxis(pad, 0, c.x);
    SDL_JoystickSetVirtualAxis(pad, 1, c.y);
    SDL_JoystickSetVirtualHat(pad, 0, c.hat);
    joysticks.Refresh();
    JoystickPosition position;
    ASSERT_TRUE(joysticks.GetPosition(0, position));
    EXPECT_EQ(position.x, c.expectedX) << c.x << "," << c.y << " hat " << int{c.hat};
    EXPECT_EQ(position.y, c.expectedY) << c.x << "," << c.y << " hat " << int{c.hat};
  }

  SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(pad, 31, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(pad, 35, SDL_PRESSED);  // beyond the mask
  joysticks.Refresh();
  JoystickPosition position;
  ASSERT_TRUE(joysticks.GetPosition(0, position));
  EXPECT_EQ(position.buttons, 0x80000001u);
}

TEST_F(SdlJoysticksTest, HotPlugKeepsNumbers) {
  if (realDevices != 0) GTEST_SKIP() << "real joysticks present";
  SDL_Joystick* first = AttachVirtual(2, 4, 0);
  SDL_Joystick* second = AttachVirtual(2, 8, 0);
  ASSERT_NE(first, nullptr) << SDL_GetError();
  ASSERT_NE(second, nullptr) << SDL_GetError();
  joysticks.Refresh();
  ASSERT_EQ(joysticks.GetDeviceCount(), 2);
  JoystickCaps caps;
  ASSERT_TRUE(joysticks.GetCaps(1, caps));
  EXPECT_EQ(caps.buttonCount, 8u);

  // The first one goes: its number fails, the second keeps number 1.
  DetachVirtual(first);
  joysticks.Refresh();
  JoystickPosition position;
  EXPECT_FALSE(joysticks.GetCaps(0, caps));
  EXPECT_FALSE(joysticks.GetPosition(0, position));
  ASSERT_TRUE(joysticks.GetCaps(1, caps));
  EXPECT_EQ(caps.buttonCount, 8u);
  EXPECT_EQ(joysticks.GetDeviceCount(), 2);

  // A newcomer takes the free number.
  SDL_Joystick* third = AttachVirtual(2, 6, 0);
  ASSERT_NE(third, nullptr) << SDL_GetError();
  joysticks.Refresh();
  ASSERT_TRUE(joysticks.GetCaps(0, caps));
  EXPECT_EQ(caps.buttonCount, 6u);

  DetachVirtual(second);
  DetachVirtual(third);
  joysticks.Refresh();
  EXPECT_EQ(joysticks.GetDeviceCount(), 0);
}

TEST_F(SdlJoysticksTest, PollingKeepsStateWhileUnplugged) {
  if (realDevices != 0) GTEST_SKIP() << "real joysticks present";
  SDL_Joystick* pad = AttachVirtual(2, 4, 0);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  HostInput input(nullptr, &joysticks);
  input.joystickSources[1] = 0;
  input.keyMaps[1][kInputRightFire].device = 0;  // button 1 by default
  ControllerPorts ports;

  SDL_JoystickSetVirtualAxis(pad, 0, -32768);
  SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
  input.PollInput(ports);
  const ControllerInput held{ControllerInput::kLeft | ControllerInput::kFireRight};
  EXPECT_EQ(ports.GetInput(1), held);

  DetachVirtual(pad);
  input.PollInput(ports);
  EXPECT_EQ(ports.GetInput(1), held);

  SDL_Joystick* back = AttachVirtual(2, 4, 0);
  ASSERT_NE(back, nullptr) << SDL_GetError();
  input.PollInput(ports);
  EXPECT_EQ(ports.GetInput(1), ControllerInput{});
}

}  // namespace
