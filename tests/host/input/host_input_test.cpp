// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"
#include "tests/host/input/fakes.h"

namespace {

using In = ControllerInput;

// Polls HostInput against scripted keys and joysticks and checks what arrives in ControllerPorts.
// A test built on the Polling fixture sets key maps, held keys, source numbers or device
// positions, polls, and reads the result back from the ports. State lasts from poll to poll within
// a test, and several tests rely on it: the last good joystick record, carried spinner fractions,
// a direction left in the port. The tests outside the fixture cover axis scaling, null sources and
// the real KeyboardState.
constexpr uint32_t kUpLeft = In::kUp | In::kLeft;

uint32_t DirectionsOf(const ControllerInput& input) {
  return input.pressed & In::kDirections;
}
// The key or fire button reported, if any.
uint32_t ButtonsOf(const ControllerInput& input) {
  return input.pressed & ~In::kDirections;
}

class Polling : public ::testing::Test {
 protected:
  // Reads the code from the live key map, so the tests do not depend on which keys are mapped by
  // default.
  int32_t Key(int controller, int entry) { return input.keyMaps[controller][entry].keyCode; }
  // Keys accumulate over calls and nothing here releases them; a test that needs them up again
  // clears keys.held.
  void Hold(int controller, std::initializer_list<int> entries) {
    for (int entry : entries) keys.held.insert(Key(controller, entry));
  }
  ControllerInput Poll(int controller) {
    input.PollController(ports, controller);
    return ports.GetInput(controller);
  }
  // Creates the device on first use with the fake's default caps, whose axes run from 0 to 1000,
  // so raw positions equal scaled ones. For a device already there, only the position changes: its
  // caps and failure flags stay.
  void UseJoystick(int controller, int32_t joystick, JoystickPosition position) {
    joysticks.devices[joystick].position = position;
    input.joystickSources[controller] = joystick;
  }

  FakeKeys keys;
  FakeJoysticks joysticks;
  // Holds pointers to the two fakes, which are declared above it so that they are built first and
  // destroyed last.
  HostInput input{&keys, &joysticks};
  ControllerPorts ports;
};

struct KeyDirectionCase {
  std::vector<int> held;  // key-map entries
  uint32_t expected;
};

class KeyboardDirections : public Polling,
                           public ::testing::WithParamInterface<std::tuple<int, KeyDirectionCase>> {
};

TEST_P(KeyboardDirections, UpOverDownLeftOverRight) {
  const auto& [controller, c] = GetParam();
  for (int entry : c.held) Hold(controller, {entry});
  EXPECT_EQ(Poll(controller), ControllerInput{c.expected});
  // Polling one controller must not touch the other's port.
  EXPECT_EQ(ports.GetInput(1 - controller), ControllerInput{});
}

const KeyDirectionCase kKeyDirectionCases[] = {
    {{}, 0},
    {{kInputUp}, In::kUp},
    {{kInputDown}, In::kDown},
    {{kInputRight}, In::kRight},
    {{kInputLeft}, In::kLeft},
    {{kInputUp, kInputDown}, In::kUp},
    {{kInputLeft, kInputRight}, In::kLeft},
    {{kInputUp, kInputRight}, In::kUp | In::kRight},
    {{kInputUp, kInputLeft}, kUpLeft},
    {{kInputDown, kInputRight}, In::kDown | In::kRight},
    {{kInputDown, kInputLeft}, In::kDown | In::kLeft},
    {{kInputDown, kInputLeft, kInputRight}, In::kDown | In::kLeft},
    {{kInputUp, kInputDown, kInputLeft, kInputRight}, kUpLeft},
};

INSTANTIATE_TEST_SUITE_P(BothControllers, KeyboardDirections,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::ValuesIn(kKeyDirectionCases)));

TEST_F(Polling, DirectionQueriesFollowTheRules) {
  // Down is not asked about while up is held; right is, even while left is held.
  Hold(0, {kInputUp, kInputLeft});
  input.PollController(ports, 0);
  // Three queries cover the directions here: up is held, so down is skipped, and left and right
  // follow.
  const std::vector<int32_t> directionQueries(keys.queries.begin(), keys.queries.begin() + 3);
  EXPECT_EQ(directionQueries,
            (std::vector<int32_t>{Key(0, kInputUp), Key(0, kInputLeft), Key(0, kInputRight)}));
}

struct ButtonCase {
  const char* name;
  std::vector<int> held;  // key-map entries
  uint32_t expected;
};

class HeldButtons : public Polling,
                    public ::testing::WithParamInterface<std::tuple<int, ButtonCase>> {};

// Each input is a line of its own: all that are held reach the controller together.
TEST_P(HeldButtons, ReachTheConsoleTogether) {
  const auto& [controller, c] = GetParam();
  for (int entry : c.held) Hold(controller, {entry});
  EXPECT_EQ(Poll(controller), ControllerInput{c.expected});
}

// Entries 0 to 9 are the keypad digits themselves, so {7, 1} holds digits 7 and 1. The order in
// which they are listed does not matter, since the expected value is a set of bits.
const ButtonCase kButtonCases[] = {
    {"Nothing", {}, 0},
    {"Keypad0", {0}, In::Keypad(0)},
    {"Keypad9", {9}, In::Keypad(9)},
    {"TwoDigits", {7, 1}, In::Keypad(1) | In::Keypad(7)},
    {"StarAndHash", {kInputKeypadStar, kInputKeypadHash}, In::kStar | In::kHash},
    // Left fire is the joystick-side button, right fire the keypad-side one.
    {"LeftFire", {kInputLeftFire}, In::kFireLeft},
    {"RightFire", {kInputRightFire}, In::kFireRight},
    {"BothFiresAndAKey",
     {kInputLeftFire, 3, kInputRightFire},
     In::kFireLeft | In::kFireRight | In::Keypad(3)},
    {"PurpleBluePedal",
     {kInputPurple, kInputBlue, kInputPedal},
     In::kPurple | In::kBlue | In::kPedal},
    {"KeyWithDirection", {kInputUp, 5}, In::kUp | In::Keypad(5)},
};

INSTANTIATE_TEST_SUITE_P(BothControllers, HeldButtons,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::ValuesIn(kButtonCases)),
                         [](const auto& info) {
                           // The controller number keeps the names unique, as every case runs once
                           // for each controller: LeftFire_Controller0 and LeftFire_Controller1.
                           // GoogleTest rejects duplicate names.
                           return std::string(std::get<1>(info.param).name) + "_Controller" +
                                  std::to_string(std::get<0>(info.param));
                         });

// Every button entry is asked at every poll, so that each key's latch clears; the spinner's
// keys only with a spinner plugged.
TEST_F(Polling, EveryButtonEntryIsAskedEachPoll) {
  Hold(0, {3, 5});
  input.PollController(ports, 0);
  // Only digits are held, so all four directions are asked first and the button queries begin at
  // the fifth. The comparison covers the order too: entries 0 to right fire, then purple, blue and
  // pedal.
  const std::vector<int32_t> buttonQueries(keys.queries.begin() + 4, keys.queries.end());
  std::vector<int32_t> expected;
  for (int entry = 0; entry <= kInputRightFire; ++entry) expected.push_back(Key(0, entry));
  for (int entry : {kInputPurple, kInputBlue, kInputPedal}) expected.push_back(Key(0, entry));
  EXPECT_EQ(buttonQueries, expected);
  input.controllerTypes[0] = ControllerType::Driving;
  keys.queries.clear();
  input.PollController(ports, 0);
  EXPECT_EQ(std::count(keys.queries.begin(), keys.queries.end(), Key(0, kInputSpinLeft)), 1);
  EXPECT_EQ(std::count(keys.queries.begin(), keys.queries.end(), Key(0, kInputSpinRight)), 1);
}

// The poll plugs the configured type into the port before its input.
TEST_F(Polling, PlugsTheConfiguredTypes) {
  input.controllerTypes = {ControllerType::SuperAction, ControllerType::None};
  Hold(0, {kInputPurple});
  input.PollInput(ports);
  EXPECT_EQ(ports.GetType(0), ControllerType::SuperAction);
  EXPECT_EQ(ports.GetType(1), ControllerType::None);
  EXPECT_EQ(ports.ReadPort(0xFC), 0x78);  // purple, code 8
  input.controllerTypes = {ControllerType::Hand, ControllerType::Hand};
  input.PlugControllers(ports);
  EXPECT_EQ(ports.GetType(0), ControllerType::Hand);
  EXPECT_EQ(ports.GetType(1), ControllerType::Hand);
}

// A spinner turns by the pulses handed over, the mouse (controller 1's X, the Roller
// Controller's Y on controller 2), its keys and its axis at the rate: spinnerRate pulses a
// frame, the fractions carried from slice to slice.
TEST_F(Polling, SpinnersTurnByPulsesMouseKeysAndAxes) {
  constexpr uint32_t kFrame = 60000;
  input.controllerTypes = {ControllerType::SuperAction, ControllerType::Driving};
  input.spinnerRate = 4;
  // Polls both controllers for a slice of the frame and returns the pulses each port received from
  // that poll.
  const auto turned = [&](uint32_t slice) {
    input.PollInput(ports, slice, kFrame);
    return std::array<int32_t, 2>{ports.GetInput(0).spin, ports.GetInput(1).spin};
  };
  input.AddPulses(0, 5);
  input.AddPulses(1, -2);
  input.AddPulses(1, -1);
  EXPECT_EQ(turned(0), (std::array<int32_t, 2>{5, -3}));
  EXPECT_EQ(turned(0), (std::array<int32_t, 2>{0, 0})) << "handed over once";
  // The mouse: two pixels a pulse, controller 1 only; an odd pixel waits for the next.
  input.AddMouseMotion(7, 40);
  EXPECT_EQ(turned(0), (std::array<int32_t, 2>{3, 0}));
  // Seven pixels gave three pulses and left one over; one and -3 make -2, which is one pulse back.
  // The vertical motion of 40 above turns nothing, as controller 2 has no Roller Controller.
  input.AddMouseMotion(-3, 0);
  EXPECT_EQ(turned(0), (std::array<int32_t, 2>{-1, 0}));
  // Keys: four pulses a frame, a quarter frame at a time.
  Hold(0, {kInputSpinRight});
  Hold(1, {kInputSpinLeft});
  EXPECT_EQ(turned(kFrame / 4), (std::array<int32_t, 2>{1, -1}));
  // At four pulses a frame an eighth of a frame is half a pulse. Nothing is reported yet, and the
  // half carried over completes a whole pulse in the next eighth.
  EXPECT_EQ(turned(kFrame / 8), (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(turned(kFrame / 8), (std::array<int32_t, 2>{1, -1}));
  EXPECT_EQ(turned(kFrame), (std::array<int32_t, 2>{4, -4}));
  // The right key is still held from above, so controller 1 now has both.
  Hold(0, {kInputSpinLeft});
  EXPECT_EQ(turned(kFrame), (std::array<int32_t, 2>{0, -4})) << "both keys: no turn";
  keys.held.clear();
  // A hand controller takes no pulses, and drops what was handed over.
  input.controllerTypes[0] = ControllerType::Hand;
  input.AddPulses(0, 9);
  input.AddMouseMotion(20, 0);
  EXPECT_EQ(turned(kFrame), (std::array<int32_t, 2>{0, 0}));
  // With the spinner plugged in again, 9 pulses and 20 pixels would show up here as 19 had the
  // hand controller's poll kept them.
  input.controllerTypes[0] = ControllerType::SuperAction;
  EXPECT_EQ(turned(kFrame), (std::array<int32_t, 2>{0, 0}));
}

// With a joystick as the source: the driving controller's wheel on axis 0, the Super Action
// Controller's roller on the second stick's X, the Roller Controller's Y on its Y, up
// forward; a small deflection is none.
TEST_F(Polling, AJoysticksAxisTurnsTheSpinnerOfItsType) {
  constexpr uint32_t kFrame = 1000;
  input.spinnerRate = 10;
  // Pulses follow the deflection from the centre at 500. At rate 10 over a whole frame, full
  // deflection gives 10 and a position of 250, half way, gives -5. Position 580 would come to 1.6
  // pulses, but lies within the range treated as centred.
  const struct {
    ControllerType type;
    int controller;
    JoystickPosition position;
    int32_t pulses;
  } cases[] = {
      {ControllerType::Driving, 0, {1000, 500, 0, 500, 500}, 10},
      {ControllerType::Driving, 1, {250, 500, 0, 500, 500}, -5},
      {ControllerType::Driving, 0, {580, 500, 0, 1000, 1000}, 0},
      {ControllerType::SuperAction, 0, {1000, 500, 0, 0, 500}, -10},
      {ControllerType::SuperAction, 1, {500, 500, 0, 750, 0}, 5},
      {ControllerType::Roller, 0, {500, 500, 0, 1000, 0}, 10},
      {ControllerType::Roller, 1, {500, 500, 0, 500, 0}, 10},
      {ControllerType::Roller, 1, {500, 500, 0, 500, 1000}, -10},
      {ControllerType::Hand, 0, {1000, 500, 0, 1000, 1000}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << ControllerTypeName(c.type) << " " << c.controller);
    input.controllerTypes = {c.type, c.type};
    UseJoystick(c.controller, 0, c.position);
    input.PollController(ports, c.controller, kFrame, kFrame);
    EXPECT_EQ(ports.GetInput(c.controller).spin, c.pulses);
    // Both controllers go back to the keyboard, so that no case inherits the joystick of the one
    // before.
    input.joystickSources = {HostInput::kKeyboardSource, HostInput::kKeyboardSource};
  }
}

struct ScaleCase {
  int32_t position, minimum, maximum, expected;
};

TEST(ScaleAxis, ScalesToThousandsOfTheRange) {
  // The result is (position - minimum) * 1000 / (maximum - minimum), with 0 for an empty range and
  // no clamping, hence -10 for a position below the minimum. The full int32 range needs wider
  // arithmetic: its span alone does not fit in 32 signed bits, even before the multiplication.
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
  uint32_t expected;
};

class JoystickDirections : public Polling,
                           public ::testing::WithParamInterface<std::tuple<int, JoyDirectionCase>> {
};

TEST_P(JoystickDirections, ThresholdsAt250And750) {
  const auto& [controller, c] = GetParam();
  UseJoystick(controller, 1, {c.x, c.y, 0});
  EXPECT_EQ(Poll(controller), ControllerInput{c.expected}) << "x " << c.x << " y " << c.y;
}

// Both thresholds are inclusive: 250 is already up or left and 251 is centred, 750 is down or
// right and 749 is not.
const JoyDirectionCase kJoyDirectionCases[] = {
    {500, 500, 0},
    {500, 250, In::kUp},
    {500, 251, 0},
    {500, 749, 0},
    {500, 750, In::kDown},
    {250, 500, In::kLeft},
    {251, 500, 0},
    {749, 500, 0},
    {750, 500, In::kRight},
    {250, 250, kUpLeft},
    {750, 250, In::kUp | In::kRight},
    {750, 750, In::kDown | In::kRight},
    {250, 750, In::kDown | In::kLeft},
    {0, 1000, In::kDown | In::kLeft},
    {1000, 0, In::kUp | In::kRight},
};

INSTANTIATE_TEST_SUITE_P(BothControllers, JoystickDirections,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::ValuesIn(kJoyDirectionCases)));

TEST_F(Polling, EqualAxisLimitsScaleToZero) {
  UseJoystick(0, 0, {5, 9, 0});
  // Each axis has equal limits, so both scale to 0 whatever the position. As 0 is below the 250
  // threshold, that reads as up and left.
  joysticks.devices[0].caps = {5, 5, 9, 9, 2};
  EXPECT_EQ(DirectionsOf(Poll(0)), kUpLeft);
  // Now only X has equal limits; Y is centred at 500, which leaves left alone.
  joysticks.devices[0].caps = {3, 3, 0, 1000, 2};
  joysticks.devices[0].position = {3, 500, 0};
  EXPECT_EQ(DirectionsOf(Poll(0)), In::kLeft);
}

TEST_F(Polling, KeyboardDirectionKeysAreIgnoredUnderAJoystick) {
  UseJoystick(0, 0, {500, 500, 0});
  Hold(0, {kInputUp, kInputLeft});
  EXPECT_EQ(DirectionsOf(Poll(0)), 0u);
  // The up key is not even queried while a joystick drives the directions.
  EXPECT_EQ(std::count(keys.queries.begin(), keys.queries.end(), Key(0, kInputUp)), 0);
}

class UnpluggedJoystick : public Polling, public ::testing::WithParamInterface<bool> {};

TEST_P(UnpluggedJoystick, KeepsLastDirectionAndButtons) {
  const bool capsFail = GetParam();
  // Binds right fire to joystick button 2, which is bit 2 of the position's button mask.
  KeyMapEntry& rightFire = input.keyMaps[0][kInputRightFire];
  rightFire.device = 0;
  rightFire.button = 2;
  UseJoystick(0, 0, {0, 500, 1u << 2});
  const ControllerInput held{In::kLeft | In::kFireRight};
  ASSERT_EQ(Poll(0), held);

  (capsFail ? joysticks.devices[0].capsFail : joysticks.devices[0].readFails) = true;
  Hold(1, {4});  // the other controller goes on regardless
  input.PollInput(ports);
  EXPECT_EQ(ports.GetInput(0), held);
  // On a failed read the fake overwrites the position it was handed with 123, 456 and every button
  // set. The stored record must still be the last good one, so a failed read may not land in it.
  EXPECT_EQ(input.GetPosition(0), (JoystickPosition{0, 500, 1u << 2}));
  EXPECT_EQ(ports.GetInput(1), ControllerInput{In::Keypad(4)});

  // Replacing the whole device also clears its failure flags, so the next poll reads it again.
  joysticks.devices[0] = {};  // back, centred, nothing pressed
  EXPECT_EQ(Poll(0), ControllerInput{});
}

INSTANTIATE_TEST_SUITE_P(CapsOrRead, UnpluggedJoystick, ::testing::Bool());

TEST_F(Polling, MissingJoystickNumberLeavesDirections) {
  Hold(0, {kInputDown});
  EXPECT_EQ(DirectionsOf(Poll(0)), In::kDown);
  // The Down in the port comes from the keyboard poll above; with no joystick to read, nothing
  // replaces it.
  input.joystickSources[0] = 7;  // nothing there
  EXPECT_EQ(DirectionsOf(Poll(0)), In::kDown);
  input.joystickSources[0] = -20;  // nonsense from a stored setting
  EXPECT_EQ(DirectionsOf(Poll(0)), In::kDown);
}

TEST_F(Polling, JoystickButtonNumberTakenModulo32) {
  struct Case {
    int32_t button;
    uint32_t mask;
    bool pressed;
  };
  // The button number is reduced to its low five bits: 33 becomes 1, 32 becomes 0 and -1 becomes
  // 31. Shifting a 32-bit value by an unreduced number of that kind would be undefined in C++.
  const Case cases[] = {
      {33, 1u << 1, true},  {32, 1u << 0, true},  {33, 1u << 0, false},
      {-1, 1u << 31, true}, {31, 1u << 31, true}, {1, 1u << 0, false},
  };
  KeyMapEntry& leftFire = input.keyMaps[0][kInputLeftFire];
  leftFire.device = 0;
  for (const Case& c : cases) {
    leftFire.button = c.button;
    UseJoystick(0, 0, {500, 500, c.mask});
    EXPECT_EQ(ButtonsOf(Poll(0)) == In::kFireLeft, c.pressed)
        << "button " << c.button << " mask " << std::hex << c.mask;
  }
}

TEST_F(Polling, JoystickButtonsComeFromTheControllersOwnSource) {
  // Setting the entry's device makes it a joystick button. Which joystick is read depends on the
  // controller's source, as the steps below show.
  KeyMapEntry& leftFire = input.keyMaps[0][kInputLeftFire];
  leftFire.device = 0;
  leftFire.button = 0;
  joysticks.devices[0].position = {500, 500, 1};

  // Keyboard-driven: the record has never been filled, so the button never reads pressed.
  EXPECT_EQ(ButtonsOf(Poll(0)), 0u);

  // Driven by joystick 1: its mask counts, not joystick 0's that the entry names.
  UseJoystick(0, 1, {500, 500, 0});
  EXPECT_EQ(ButtonsOf(Poll(0)), 0u);
  joysticks.devices[1].position.buttons = 1;
  EXPECT_EQ(ButtonsOf(Poll(0)), In::kFireLeft);

  // Back to the keyboard: the last mask read stays.
  input.joystickSources[0] = HostInput::kKeyboardSource;
  // The button is up on the device but still reported: under the keyboard source no position is
  // read, so the old mask is not replaced.
  joysticks.devices[1].position.buttons = 0;
  EXPECT_EQ(ButtonsOf(Poll(0)), In::kFireLeft);
}

TEST_F(Polling, HostQueriedOnlyAsNeeded) {
  input.PollInput(ports);
  EXPECT_EQ(joysticks.refreshes, 0);
  EXPECT_EQ(joysticks.calls, 0);
  UseJoystick(1, 0, {500, 500, 0});
  input.PollInput(ports);
  EXPECT_EQ(joysticks.refreshes, 1);
  // One GetCaps and one GetPosition, for the single controller that has a joystick; the refresh is
  // counted apart.
  EXPECT_EQ(joysticks.calls, 2);
}

TEST(PollingWithoutHost, NullSourcesReadNothing) {
  HostInput input(nullptr, nullptr);
  ControllerPorts ports;
  // The seeded port tells the two halves of a poll apart: without a joystick to read, the
  // direction stays, while the buttons are worked out afresh and the keypad key goes.
  ports.SetInput(0, {In::kUp | In::Keypad(2)});
  input.joystickSources[0] = 0;
  input.PollInput(ports);
  EXPECT_EQ(ports.GetInput(0), ControllerInput{In::kUp});
  EXPECT_EQ(ports.GetInput(1), ControllerInput{});
  // A poll of controller 1 would clear this key, so its survival shows that the numbers 2 and -1
  // do not end up at a real port.
  ports.SetInput(1, {In::kHash});
  input.PollController(ports, 2);  // ignored
  input.PollController(ports, -1);
  EXPECT_EQ(ports.GetInput(0), ControllerInput{In::kUp});
  EXPECT_EQ(ports.GetInput(1), ControllerInput{In::kHash});
}

TEST(PollingWithKeyboardState, TapBetweenPollsIsSeenOnce) {
  KeyboardState keyboard;
  HostInput input(&keyboard, nullptr);
  ControllerPorts ports;
  const KeyMapEntry& seven = input.keyMaps[1][7];
  const KeyMapEntry& up = input.keyMaps[0][kInputUp];
  // Both keys go down and up before the first poll, so only the press that KeyboardState latches
  // can report them. One is a button and the other a direction, on different controllers, which
  // covers both paths.
  ASSERT_TRUE(keyboard.SetMappedKey(seven.keyCode, seven.keyData, true));
  ASSERT_TRUE(keyboard.SetMappedKey(seven.keyCode, seven.keyData, false));
  ASSERT_TRUE(keyboard.SetMappedKey(up.keyCode, up.keyData, true));
  ASSERT_TRUE(keyboard.SetMappedKey(up.keyCode, up.keyData, false));

  input.PollInput(ports);
  EXPECT_EQ(ports.GetInput(1), ControllerInput{In::Keypad(7)});
  EXPECT_EQ(ports.GetInput(0), ControllerInput{In::kUp});
  // The first poll's queries used up the latches, so the second finds nothing.
  input.PollInput(ports);
  EXPECT_EQ(ports.GetInput(1), ControllerInput{});
  EXPECT_EQ(ports.GetInput(0), ControllerInput{});
}

}  // namespace
