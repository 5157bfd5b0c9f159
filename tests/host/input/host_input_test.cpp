#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"
#include "tests/host/input/fakes.h"

namespace {

// State-word bits each direction code clears.
constexpr std::array<uint16_t, 9> kDirectionMasks = {0x0000, 0x0100, 0x0400, 0x0200, 0x0800,
                                                     0x0300, 0x0900, 0x0600, 0x0C00};

int DirectionOf(uint16_t state) {
  for (int d = 0; d < 9; ++d) {
    if ((state & 0x0F00) == (0x0F00 & ~kDirectionMasks[d])) return d;
  }
  return -1;
}

// What SetButton left in the word: key index, keypad-side fire, joystick-side fire.
struct Buttons {
  int keyIndex;
  bool keypadFire;
  bool joystickFire;
  friend bool operator==(const Buttons&, const Buttons&) = default;
};
constexpr Buttons kNoKey{15, false, false};

Buttons ButtonsOf(uint16_t state) {
  return {state & 0x0F, (state & 0x0040) == 0, (state & 0x4000) == 0};
}

std::ostream& operator<<(std::ostream& out, const Buttons& b) {
  return out << "{key " << b.keyIndex << ", keypad fire " << b.keypadFire << ", joystick fire "
             << b.joystickFire << "}";
}

class Polling : public ::testing::Test {
 protected:
  int32_t Key(int controller, int entry) { return input.keyMaps[controller][entry].keyCode; }
  void Hold(int controller, std::initializer_list<int> entries) {
    for (int entry : entries) keys.held.insert(Key(controller, entry));
  }
  uint16_t Poll(int controller) {
    input.PollController(device, controller);
    return device.GetState(controller);
  }
  void UseJoystick(int controller, int32_t joystick, JoystickPosition position) {
    joysticks.devices[joystick].position = position;
    input.joystickSources[controller] = joystick;
  }

  FakeKeys keys;
  FakeJoysticks joysticks;
  HostInput input{&keys, &joysticks};
  ControllerDevice device;
};

struct KeyDirectionCase {
  std::vector<int> held;  // key-map entries
  int expected;
};

class KeyboardDirections : public Polling,
                           public ::testing::WithParamInterface<std::tuple<int, KeyDirectionCase>> {
};

TEST_P(KeyboardDirections, UpOverDownLeftOverRight) {
  const auto& [controller, c] = GetParam();
  for (int entry : c.held) Hold(controller, {entry});
  EXPECT_EQ(DirectionOf(Poll(controller)), c.expected);
  EXPECT_EQ(device.GetState(1 - controller), 0xFFFF);
}

const KeyDirectionCase kKeyDirectionCases[] = {
    {{}, 0},
    {{kInputUp}, 1},
    {{kInputDown}, 2},
    {{kInputRight}, 3},
    {{kInputLeft}, 4},
    {{kInputUp, kInputDown}, 1},
    {{kInputLeft, kInputRight}, 4},
    {{kInputUp, kInputRight}, 5},
    {{kInputUp, kInputLeft}, 6},
    {{kInputDown, kInputRight}, 7},
    {{kInputDown, kInputLeft}, 8},
    {{kInputDown, kInputLeft, kInputRight}, 8},
    {{kInputUp, kInputDown, kInputLeft, kInputRight}, 6},
};

INSTANTIATE_TEST_SUITE_P(BothControllers, KeyboardDirections,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::ValuesIn(kKeyDirectionCases)));

TEST_F(Polling, DirectionQueriesFollowTheRules) {
  // Down is not asked about while up is held; right is, even while left is held.
  Hold(0, {kInputUp, kInputLeft});
  input.PollController(device, 0);
  const std::vector<int32_t> directionQueries(keys.queries.begin(), keys.queries.begin() + 3);
  EXPECT_EQ(directionQueries,
            (std::vector<int32_t>{Key(0, kInputUp), Key(0, kInputLeft), Key(0, kInputRight)}));
}

struct ButtonCase {
  const char* name;
  std::vector<int> held;  // key-map entries
  Buttons expected;
};

class ButtonPriority : public Polling,
                       public ::testing::WithParamInterface<std::tuple<int, ButtonCase>> {};

TEST_P(ButtonPriority, OneInputReachesTheConsole) {
  const auto& [controller, c] = GetParam();
  for (int entry : c.held) Hold(controller, {entry});
  const uint16_t state = Poll(controller);
  EXPECT_EQ(ButtonsOf(state), c.expected);
  EXPECT_EQ(DirectionOf(state), 0);
}

const ButtonCase kButtonCases[] = {
    {"Nothing", {}, kNoKey},
    {"Keypad0", {0}, {0, false, false}},
    {"Keypad3", {3}, {3, false, false}},
    {"Keypad9", {9}, {9, false, false}},
    {"LowerDigitWins", {7, 1}, {1, false, false}},
    {"Star", {kInputKeypadStar}, {10, false, false}},
    {"Hash", {kInputKeypadHash}, {11, false, false}},
    {"HashOverStar", {kInputKeypadStar, kInputKeypadHash}, {11, false, false}},
    {"DigitOverHash", {kInputKeypadHash, 9}, {9, false, false}},
    {"LeftFireReplacesKey", {3, kInputLeftFire}, {15, true, false}},
    {"RightFireReplacesKey", {0, kInputRightFire}, {15, false, true}},
    {"LeftFireOverRightFire", {kInputLeftFire, kInputRightFire}, {15, true, false}},
    {"RightFire", {kInputRightFire}, {15, false, true}},
};

INSTANTIATE_TEST_SUITE_P(BothControllers, ButtonPriority,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::ValuesIn(kButtonCases)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + "_Controller" +
                                  std::to_string(std::get<0>(info.param));
                         });

TEST_F(Polling, ButtonQueriesStopAtTheFirstPressedKey) {
  Hold(0, {3, 5});
  input.PollController(device, 0);
  const std::vector<int32_t> buttonQueries(keys.queries.begin() + 4, keys.queries.end());
  EXPECT_EQ(buttonQueries, (std::vector<int32_t>{Key(0, 0), Key(0, 1), Key(0, 2), Key(0, 3),
                                                 Key(0, kInputLeftFire), Key(0, kInputRightFire)}));
}

struct ScaleCase {
  int32_t position, minimum, maximum, expected;
};

TEST(ScaleAxis, ScalesToThousandsOfTheRange) {
  const ScaleCase cases[] = {
      {250, 0, 1000, 250},
      {0, 0, 0, 0},
      {5, 7, 7, 0},
      {-499, -1000, 1000, 250},  // 250.5 truncates
      {-32768, -32768, 32767, 0},
      {32767, -32768, 32767, 1000},
      {0, -32768, 32767, 500},
      {-10, 0, 1000, -10},
      {INT32_MAX, INT32_MIN, INT32_MAX, 1000},
      {0, 1000, 0, 1000},  // a reversed range still scales
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(ScaleAxis(c.position, c.minimum, c.maximum), c.expected)
        << c.position << " in " << c.minimum << ".." << c.maximum;
  }
}

struct JoyDirectionCase {
  int32_t x, y;
  int expected;
};

class JoystickDirections : public Polling,
                           public ::testing::WithParamInterface<std::tuple<int, JoyDirectionCase>> {
};

TEST_P(JoystickDirections, ThresholdsAt250And750) {
  const auto& [controller, c] = GetParam();
  UseJoystick(controller, 1, {c.x, c.y, 0});
  EXPECT_EQ(DirectionOf(Poll(controller)), c.expected) << "x " << c.x << " y " << c.y;
}

const JoyDirectionCase kJoyDirectionCases[] = {
    {500, 500, 0}, {500, 250, 1}, {500, 251, 0}, {500, 749, 0}, {500, 750, 2},
    {250, 500, 4}, {251, 500, 0}, {749, 500, 0}, {750, 500, 3}, {250, 250, 6},
    {750, 250, 5}, {750, 750, 7}, {250, 750, 8}, {0, 1000, 8},  {1000, 0, 5},
};

INSTANTIATE_TEST_SUITE_P(BothControllers, JoystickDirections,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::ValuesIn(kJoyDirectionCases)));

TEST_F(Polling, EqualAxisLimitsScaleToZero) {
  UseJoystick(0, 0, {5, 9, 0});
  joysticks.devices[0].caps = {5, 5, 9, 9, 2};
  EXPECT_EQ(DirectionOf(Poll(0)), ControllerDevice::kUpLeft);
  joysticks.devices[0].caps = {3, 3, 0, 1000, 2};
  joysticks.devices[0].position = {3, 500, 0};
  EXPECT_EQ(DirectionOf(Poll(0)), ControllerDevice::kLeft);
}

TEST_F(Polling, KeyboardDirectionKeysAreIgnoredUnderAJoystick) {
  UseJoystick(0, 0, {500, 500, 0});
  Hold(0, {kInputUp, kInputLeft});
  EXPECT_EQ(DirectionOf(Poll(0)), ControllerDevice::kCentred);
  EXPECT_EQ(std::count(keys.queries.begin(), keys.queries.end(), Key(0, kInputUp)), 0);
}

class UnpluggedJoystick : public Polling, public ::testing::WithParamInterface<bool> {};

TEST_P(UnpluggedJoystick, KeepsLastDirectionAndButtons) {
  const bool capsFail = GetParam();
  KeyMapEntry& rightFire = input.keyMaps[0][kInputRightFire];
  rightFire.device = 0;
  rightFire.button = 2;
  UseJoystick(0, 0, {0, 500, 1u << 2});
  uint16_t state = Poll(0);
  ASSERT_EQ(DirectionOf(state), ControllerDevice::kLeft);
  ASSERT_TRUE(ButtonsOf(state).joystickFire);

  (capsFail ? joysticks.devices[0].capsFail : joysticks.devices[0].readFails) = true;
  Hold(1, {4});  // the other controller goes on regardless
  input.PollInput(device);
  state = device.GetState(0);
  EXPECT_EQ(DirectionOf(state), ControllerDevice::kLeft);
  EXPECT_TRUE(ButtonsOf(state).joystickFire);
  EXPECT_EQ(input.GetPosition(0), (JoystickPosition{0, 500, 1u << 2}));
  EXPECT_EQ(ButtonsOf(device.GetState(1)).keyIndex, 4);

  joysticks.devices[0] = {};  // back, centred, nothing pressed
  state = Poll(0);
  EXPECT_EQ(DirectionOf(state), ControllerDevice::kCentred);
  EXPECT_EQ(ButtonsOf(state), kNoKey);
}

INSTANTIATE_TEST_SUITE_P(CapsOrRead, UnpluggedJoystick, ::testing::Bool());

TEST_F(Polling, MissingJoystickNumberLeavesDirections) {
  Hold(0, {kInputDown});
  EXPECT_EQ(DirectionOf(Poll(0)), ControllerDevice::kDown);
  input.joystickSources[0] = 7;  // nothing there
  EXPECT_EQ(DirectionOf(Poll(0)), ControllerDevice::kDown);
  input.joystickSources[0] = -20;  // nonsense from a stored setting
  EXPECT_EQ(DirectionOf(Poll(0)), ControllerDevice::kDown);
}

TEST_F(Polling, JoystickButtonNumberTakenModulo32) {
  struct Case {
    int32_t button;
    uint32_t mask;
    bool pressed;
  };
  const Case cases[] = {
      {33, 1u << 1, true},  {32, 1u << 0, true},  {33, 1u << 0, false},
      {-1, 1u << 31, true}, {31, 1u << 31, true}, {1, 1u << 0, false},
  };
  KeyMapEntry& leftFire = input.keyMaps[0][kInputLeftFire];
  leftFire.device = 0;
  for (const Case& c : cases) {
    leftFire.button = c.button;
    UseJoystick(0, 0, {500, 500, c.mask});
    EXPECT_EQ(ButtonsOf(Poll(0)).keypadFire, c.pressed)
        << "button " << c.button << " mask " << std::hex << c.mask;
  }
}

TEST_F(Polling, JoystickButtonsComeFromTheControllersOwnSource) {
  KeyMapEntry& leftFire = input.keyMaps[0][kInputLeftFire];
  leftFire.device = 0;
  leftFire.button = 0;
  joysticks.devices[0].position = {500, 500, 1};

  // Keyboard-driven: the record has never been filled, so the button never reads pressed.
  EXPECT_FALSE(ButtonsOf(Poll(0)).keypadFire);

  // Driven by joystick 1: its mask counts, not joystick 0's that the entry names.
  UseJoystick(0, 1, {500, 500, 0});
  EXPECT_FALSE(ButtonsOf(Poll(0)).keypadFire);
  joysticks.devices[1].position.buttons = 1;
  EXPECT_TRUE(ButtonsOf(Poll(0)).keypadFire);

  // Back to the keyboard: the last mask read stays.
  input.joystickSources[0] = HostInput::kKeyboardSource;
  joysticks.devices[1].position.buttons = 0;
  EXPECT_TRUE(ButtonsOf(Poll(0)).keypadFire);
}

TEST_F(Polling, HostQueriedOnlyAsNeeded) {
  input.PollInput(device);
  EXPECT_EQ(joysticks.refreshes, 0);
  EXPECT_EQ(joysticks.calls, 0);
  UseJoystick(1, 0, {500, 500, 0});
  input.PollInput(device);
  EXPECT_EQ(joysticks.refreshes, 1);
  EXPECT_EQ(joysticks.calls, 2);
}

TEST(PollingWithoutHost, NullSourcesReadNothing) {
  HostInput input(nullptr, nullptr);
  ControllerDevice device;
  device.SetDirection(0, ControllerDevice::kUp);
  input.joystickSources[0] = 0;
  input.PollInput(device);
  EXPECT_EQ(DirectionOf(device.GetState(0)), ControllerDevice::kUp);
  EXPECT_EQ(ButtonsOf(device.GetState(0)), kNoKey);
  EXPECT_EQ(device.GetState(1), 0xFFFF);
  input.PollController(device, 2);  // ignored
  input.PollController(device, -1);
}

TEST(PollingWithKeyboardState, TapBetweenPollsIsSeenOnce) {
  KeyboardState keyboard;
  HostInput input(&keyboard, nullptr);
  ControllerDevice device;
  const KeyMapEntry& seven = input.keyMaps[1][7];
  const KeyMapEntry& up = input.keyMaps[0][kInputUp];
  ASSERT_TRUE(keyboard.SetMappedKey(seven.keyCode, seven.keyData, true));
  ASSERT_TRUE(keyboard.SetMappedKey(seven.keyCode, seven.keyData, false));
  ASSERT_TRUE(keyboard.SetMappedKey(up.keyCode, up.keyData, true));
  ASSERT_TRUE(keyboard.SetMappedKey(up.keyCode, up.keyData, false));

  input.PollInput(device);
  EXPECT_EQ(ButtonsOf(device.GetState(1)).keyIndex, 7);
  EXPECT_EQ(DirectionOf(device.GetState(0)), ControllerDevice::kUp);
  input.PollInput(device);
  EXPECT_EQ(ButtonsOf(device.GetState(1)), kNoKey);
  EXPECT_EQ(DirectionOf(device.GetState(0)), ControllerDevice::kCentred);
}

}  // namespace
