// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bus/state_stream.h"
#include "core/controllers/controller_ports.h"
#include "core/controllers/controller_types.h"
#include "core/machine/console_machine.h"

namespace {

using In = ControllerInput;

struct ReadCase {
  const char* name;
  int port;
  uint32_t pressed;
  std::vector<int> modeWrites;  // output ports written, in order, before the read
  int readPort;
  uint8_t expected;
};

class PortRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PortRead, ReturnsThePortsByteInTheSelectedMode) {
  const ReadCase& c = GetParam();
  ControllerPorts ports;
  ports.SetInput(c.port, {c.pressed});
  for (int port : c.modeWrites) ports.WritePort(port, 0x00);
  EXPECT_EQ(ports.ReadPort(c.readPort), c.expected);
}

// clang-format off
const ReadCase kReadCases[] = {
    {"NothingKeypad0", 0, 0, {}, 0xFC, 0x7F},
    {"NothingJoystick1", 1, 0, {0xC0}, 0xFF, 0x7F},
    {"Key5OnPort0", 0, In::Keypad(5), {}, 0xFC, 0x73},
    {"Key5NotOnPort1", 0, In::Keypad(5), {}, 0xFF, 0x7F},
    {"UpLeftPort1AnyJoystickPort", 1, In::kUp | In::kLeft, {0xD5}, 0xFF, 0x76},
    {"UpLeftNotOnPort0", 1, In::kUp | In::kLeft, {0xC0}, 0xFC, 0x7F},
    {"DirectionHiddenInKeypadMode", 1, In::kUp | In::kLeft, {}, 0xFF, 0x7F},
    {"FireLeftHiddenInKeypadMode", 0, In::kFireLeft, {}, 0xFC, 0x7F},
    {"FireRightHiddenInJoystickMode", 0, In::kFireRight, {0xC0}, 0xFC, 0x7F},
    {"Port0xFDIsPort0", 0, In::Keypad(5), {}, 0xFD, 0x73},
    {"Port0xE0IsPort0", 0, In::Keypad(5), {}, 0xE0, 0x73},
    {"Port0xFEIsPort1", 1, In::Keypad(5), {}, 0xFE, 0x73},
    {"Port0xE2IsPort1", 1, In::Keypad(5), {}, 0xE2, 0x73},
    {"Port0xFEIsNotPort0", 0, In::Keypad(5), {}, 0xFE, 0x7F},
    {"Write0x90SelectsKeypad", 0, In::Keypad(5), {0xC0, 0x90}, 0xFC, 0x73},
    {"Write0x9FSelectsKeypad", 0, In::Keypad(5), {0xDF, 0x9F}, 0xFC, 0x73},
    {"OtherPortKeepsJoystickMode", 0, In::kUp, {0xC0, 0xA0, 0xE0, 0x40}, 0xFC, 0x7E},
    {"PortBelow0x20ReadsFF", 0, In::Keypad(5), {}, 0x1C, 0xFF},
    {"OnlyLowEightBitsOfPort", 0, In::Keypad(5), {}, 0x1FC, 0x73},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, PortRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A controller of its own kind: a byte that shows the mode and the last input, one byte of
// state, and a count of resets.
class FakeController : public Controller {
 public:
  void SetInput(const ControllerInput& input) override { last = input; }
  uint8_t Read(ControllerMode mode) override {
    return static_cast<uint8_t>((mode == ControllerMode::Joystick ? 0x80 : 0x00) |
                                (last.pressed & 0x0F) | (kept & 0x30));
  }
  void Reset() override {
    last = {};
    ++resets;
  }
  void SaveState(StateWriter& out) const override { out.U8(kept); }
  void LoadState(StateReader& in) override {
    const uint8_t value = in.U8();
    in.Check(value != 0xEE, "the fake's byte is bad");
    if (in.Applying()) kept = value;
  }

  ControllerInput last;
  uint8_t kept = 0;
  int resets = 0;
};

// Plugs a fake into `port` and returns it, the ports owning it.
FakeController& PlugFake(ControllerPorts& ports, int port) {
  auto fake = std::make_unique<FakeController>();
  FakeController& plugged = *fake;
  EXPECT_TRUE(ports.Plug(port, std::move(fake)));
  return plugged;
}

TEST(ControllerPorts, AFakePluggedIntoASlotDrivesThatPort) {
  ControllerPorts ports;
  FakeController& fake = PlugFake(ports, 1);
  ports.SetInput(1, {In::kLeft | In::kDown, -5});
  ports.SetInput(0, {In::Keypad(5)});
  EXPECT_EQ(fake.last, (ControllerInput{In::kLeft | In::kDown, -5}));
  EXPECT_EQ(ports.ReadPort(0xFF), 0x06);
  EXPECT_EQ(ports.ReadPort(0xFC), 0x73);  // the hand controller in port 0 as before
  ports.WritePort(0xC0, 0);
  EXPECT_EQ(ports.ReadPort(0xE2), 0x86);
  EXPECT_EQ(ports.ReadPort(0xE0), 0x7F);

  ports.Reset();
  EXPECT_EQ(fake.resets, 1);
  EXPECT_EQ(ports.ReadPort(0xFF), 0x00);  // keypad mode, nothing pressed

  // Back to a hand controller.
  ASSERT_TRUE(ports.Plug(1, ControllerType::Hand));
  ports.SetInput(1, {In::kLeft | In::kDown});
  ports.WritePort(0xC0, 0);
  EXPECT_EQ(ports.ReadPort(0xFF), 0x73);
}

TEST(ControllerPorts, PlugRefusesWhatCannotGoIn) {
  ControllerPorts ports;
  FakeController& fake = PlugFake(ports, 0);
  EXPECT_FALSE(ports.Plug(0, std::unique_ptr<Controller>{}));
  EXPECT_FALSE(ports.Plug(0, static_cast<ControllerType>(200)));
  EXPECT_FALSE(ports.Plug(2, ControllerType::Hand));
  EXPECT_FALSE(ports.Plug(-1, ControllerType::Hand));
  EXPECT_FALSE(ports.Plug(2, std::make_unique<FakeController>()));
  ports.SetInput(0, {In::kUp});
  EXPECT_EQ(fake.last.pressed, In::kUp);  // still plugged
}

TEST(ControllerPorts, KeepsTheLastInputUntilAResetOrAPlug) {
  ControllerPorts ports;
  ports.SetInput(0, {In::kUp | In::kFireLeft, 2});
  ports.SetInput(1, {In::kHash});
  ports.SetInput(2, {In::kDown});  // ignored
  ports.SetInput(-1, {In::kDown});
  EXPECT_EQ(ports.GetInput(0), (ControllerInput{In::kUp | In::kFireLeft, 2}));
  EXPECT_EQ(ports.GetInput(1), (ControllerInput{In::kHash}));
  ASSERT_TRUE(ports.Plug(1, ControllerType::Hand));
  EXPECT_EQ(ports.GetInput(1), ControllerInput{});
  EXPECT_EQ(ports.ReadPort(0xFF), 0x7F);
  ports.Reset();
  EXPECT_EQ(ports.GetInput(0), ControllerInput{});
  EXPECT_EQ(ports.ReadPort(0xFC), 0x7F);
}

TEST(ControllerPorts, ResetSelectsKeypadAndReleasesEverything) {
  ControllerPorts ports;
  EXPECT_EQ(ports.Attach(0xE0), 1);
  EXPECT_EQ(ports.GetAttachedPort(), 0xE0);
  ports.SetInput(0, {In::Keypad(2)});
  ports.SetInput(1, {In::kDown | In::kLeft});
  ports.WritePort(0xC0, 0);
  ASSERT_EQ(ports.GetMode(), ControllerMode::Joystick);
  ASSERT_EQ(ports.ReadPort(0xFF), 0x73);
  ports.Reset();
  EXPECT_EQ(ports.GetMode(), ControllerMode::Keypad);
  EXPECT_EQ(ports.ReadPort(0xFC), 0x7F);
  ports.WritePort(0xC0, 0);
  EXPECT_EQ(ports.ReadPort(0xFF), 0x7F);
}

// Both passes, as the machine loads a state: a check, then the applying pass.
bool Load(ControllerPorts& ports, const std::vector<uint8_t>& bytes, std::string& problem) {
  StateReader check(bytes.data(), bytes.size(), false);
  if (ports.LoadState(check) && check.AtEnd()) {
    StateReader apply(bytes.data(), bytes.size(), true);
    ports.LoadState(apply);
  }
  problem = check.Problem();
  return problem.empty();
}

std::vector<uint8_t> Save(const ControllerPorts& ports) {
  StateWriter out;
  ports.SaveState(out);
  return out.Take();
}

TEST(ControllerPortsState, IsTheModeAndEachPortsTypeWithHandControllers) {
  ControllerPorts ports;
  ports.SetInput(0, {In::kRight});
  ports.WritePort(0xC0, 0);
  const std::vector<uint8_t> saved = Save(ports);
  EXPECT_EQ(saved, (std::vector<uint8_t>{'C', 'T', 'R', 'L', 3, 0, 0, 0, 1, 0, 0}));

  ControllerPorts loaded;
  std::string problem;
  ASSERT_TRUE(Load(loaded, saved, problem)) << problem;
  EXPECT_EQ(loaded.GetMode(), ControllerMode::Joystick);
  EXPECT_EQ(loaded.GetInput(0), ControllerInput{});  // input is the host's, not the state's
  EXPECT_EQ(Save(loaded), saved);
}

// Format 2 and before: the mode alone, hand controllers in both ports.
TEST(ControllerPortsState, TakesTheEarlierLayoutOfTheModeAlone) {
  ControllerPorts ports;
  std::string problem;
  ASSERT_TRUE(Load(ports, {'C', 'T', 'R', 'L', 1, 0, 0, 0, 1}, problem)) << problem;
  EXPECT_EQ(ports.GetMode(), ControllerMode::Joystick);
}

TEST(ControllerPortsState, RefusesAModeOrATypeThatDoesNotExist) {
  ControllerPorts ports;
  ports.WritePort(0xC0, 0);
  std::string problem;
  EXPECT_FALSE(Load(ports, {'C', 'T', 'R', 'L', 3, 0, 0, 0, 2, 0, 0}, problem));
  EXPECT_NE(problem.find("controller mode 2 does not exist"), std::string::npos) << problem;
  EXPECT_EQ(ports.GetMode(), ControllerMode::Joystick);
  EXPECT_FALSE(Load(ports, {'C', 'T', 'R', 'L', 3, 0, 0, 0, 0, 0, 9}, problem));
  EXPECT_NE(problem.find("controller type 9 does not exist"), std::string::npos) << problem;
  EXPECT_FALSE(Load(ports, {'C', 'T', 'R', 'L', 0, 0, 0, 0}, problem));
  EXPECT_FALSE(Load(ports, {'V', 'D', 'P', ' ', 1, 0, 0, 0, 0}, problem));
  EXPECT_EQ(ports.GetMode(), ControllerMode::Joystick);
}

TEST(ControllerPortsState, CarriesEachControllersPartAfterItsType) {
  ControllerPorts ports;
  PlugFake(ports, 0).kept = 0x10;
  PlugFake(ports, 1).kept = 0x20;
  const std::vector<uint8_t> saved = Save(ports);
  EXPECT_EQ(saved, (std::vector<uint8_t>{'C', 'T', 'R', 'L', 5, 0, 0, 0, 0, 0, 0x10, 0, 0x20}));

  ControllerPorts loaded;
  FakeController& first = PlugFake(loaded, 0);
  FakeController& second = PlugFake(loaded, 1);
  std::string problem;
  ASSERT_TRUE(Load(loaded, saved, problem)) << problem;
  EXPECT_EQ(first.kept, 0x10);
  EXPECT_EQ(second.kept, 0x20);

  // A controller's refusal refuses the whole section, and nothing changes.
  std::vector<uint8_t> bad = saved;
  bad[8] = 1;
  bad[12] = 0xEE;
  EXPECT_FALSE(Load(loaded, bad, problem));
  EXPECT_NE(problem.find("the fake's byte is bad"), std::string::npos) << problem;
  EXPECT_EQ(first.kept, 0x10);
  EXPECT_EQ(loaded.GetMode(), ControllerMode::Keypad);

  // Hand controllers have no part to read: the first fake's byte is taken for the next
  // port's type.
  ControllerPorts hands;
  EXPECT_FALSE(Load(hands, saved, problem));
  EXPECT_NE(problem.find("controller type 16 does not exist"), std::string::npos) << problem;
}

// A state saved with another type in a port loads: that type's part is read and checked,
// and the controller plugged now keeps its own part, without pulses waiting.
TEST(ControllerPortsState, LoadsOverAnotherTypeWithoutItsPulses) {
  ControllerPorts withSpinner;
  ASSERT_TRUE(withSpinner.Plug(0, ControllerType::SuperAction));
  withSpinner.SetInput(0, {0, 5});
  withSpinner.SchedulePulses(0, 50000);
  const std::vector<uint8_t> spinning = Save(withSpinner);

  ControllerPorts hands;
  std::string problem;
  ASSERT_TRUE(Load(hands, spinning, problem)) << problem;
  EXPECT_EQ(hands.GetType(0), ControllerType::Hand);

  ControllerPorts driving;
  ASSERT_TRUE(driving.Plug(0, ControllerType::Driving));
  driving.SetInput(0, {0, -3});
  driving.SchedulePulses(0, 50000);
  ASSERT_TRUE(Load(driving, spinning, problem)) << problem;
  uint32_t at = 0;
  EXPECT_FALSE(driving.NextPulseEvent(0, at));

  ControllerPorts same;
  ASSERT_TRUE(same.Plug(0, ControllerType::SuperAction));
  ASSERT_TRUE(Load(same, spinning, problem)) << problem;
  ASSERT_TRUE(same.NextPulseEvent(0, at));
  EXPECT_EQ(at, 5000u);  // five pulses over 50,000 cycles, each in the middle of its share
  EXPECT_EQ(Save(same), spinning);

  // The part of another type is checked all the same.
  std::vector<uint8_t> bad = spinning;
  bad[12] = 0x10;  // a million pulses waiting, far past the bound
  EXPECT_FALSE(Load(hands, bad, problem));
  EXPECT_NE(problem.find("pulses waiting"), std::string::npos) << problem;
}

TEST(ControllerTypes, EachTypeHasANameAndAFactory) {
  ASSERT_FALSE(ControllerTypes().empty());
  for (const ControllerType type : ControllerTypes()) {
    const std::string_view name = ControllerTypeName(type);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(FindControllerType(name), type) << name;
    EXPECT_NE(CreateController(type), nullptr) << name;
  }
  EXPECT_EQ(ControllerTypeName(ControllerType::Hand), "hand");
  EXPECT_EQ(ControllerTypeName(ControllerType::SuperAction), "super-action");
  EXPECT_EQ(ControllerTypeName(ControllerType::Roller), "roller");
  EXPECT_EQ(ControllerTypeName(ControllerType::Driving), "driving");
  EXPECT_EQ(ControllerTypeName(ControllerType::None), "none");
}

TEST(ControllerTypes, UnknownNamesAndValuesFindNothing) {
  for (const char* name : {"", "Hand", "hand ", "None", "hands", "super action"}) {
    EXPECT_EQ(FindControllerType(name), std::nullopt) << name;
  }
  EXPECT_EQ(FindControllerType(std::string_view("hand\0", 5)), std::nullopt);
  const auto beyond = static_cast<ControllerType>(ControllerTypes().size());
  EXPECT_EQ(ControllerTypeName(beyond), "");
  EXPECT_EQ(CreateController(beyond), nullptr);
}

TEST(ControllerPorts, ReachedThroughTheMachinePorts) {
  ConsoleMachine machine;
  ASSERT_EQ(machine.Initialize(), 1);
  Z80Cpu& cpu = machine.GetCpu();
  machine.GetControllers().SetInput(0, {In::Keypad(5)});
  machine.GetControllers().SetInput(1, {In::kDown});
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
