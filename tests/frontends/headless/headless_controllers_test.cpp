// SPDX-License-Identifier: MIT
// The runner's controllers and the Activision board's EEPROM: CVBasic's spinner program
// turned by `spin` and `roll` on the Super Action, Roller and driving controllers, its
// controller program showing the purple and blue buttons and both fire buttons at once,
// a cartridge of our own that counts its starts in its EEPROM across runs (--eeprom) and
// checks its banks, and what --controller, --board and --eeprom refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontends/headless/headless_runner.h"
#include "tests/frontends/headless/runner_process.h"

namespace {

using namespace runner_test;

const std::string kRomDir = std::string(ZW_TESTDATA_DIR) + "/roms/";
const std::string kSpinner = kRomDir + "cvbasic_spinner.rom";
const std::string kActivision = ZW_ACTIVISION_ROM;

// The spinner program's variables (from its listing): the face's X and Y.
constexpr uint16_t kFaceX = 0x7097;
constexpr uint16_t kFaceY = 0x7098;
// Where it prints the most pulses a frame of each port (PRINT AT 130 and 194).
constexpr uint16_t kMostOfPort1 = 0x1800 + 130;
constexpr uint16_t kMostOfPort2 = 0x1800 + 194;

struct Outcome {
  int status = -1;
  std::string error;
  std::string board;
  std::vector<uint8_t> vram;
  std::vector<uint8_t> memory;
  uint16_t spriteAttributes = 0;
};

Outcome RunWith(HeadlessOptions options) {
  options.bios = kBinDir + "/COLECO.ROM";
  HeadlessRunner runner(options);
  Outcome run;
  run.status = runner.Run();
  run.error = runner.Error();
  run.board = runner.Report().cartridgeBoard;
  const auto& vram = runner.Machine().GetVideoProcessor().GetVram();
  run.vram.assign(vram.begin(), vram.end());
  run.spriteAttributes =
      static_cast<uint16_t>((runner.Machine().GetVideoProcessor().GetRegisters()[5] & 0x7F) << 7);
  for (uint32_t address = 0; address < 0x10000; ++address) {
    run.memory.push_back(runner.Machine().GetMemoryMap().Peek(static_cast<uint16_t>(address)));
  }
  return run;
}

std::string Text(const std::vector<uint8_t>& vram, uint16_t at, size_t length) {
  return std::string(vram.begin() + at, vram.begin() + at + length);
}

// One event for each of frames 120-179: a second of turning.
std::string EveryFrame(const std::string& event) {
  std::string script;
  for (int frame = 120; frame < 180; ++frame) {
    script += std::to_string(frame) + " " + event + "\n";
  }
  return script;
}

class RunnerControllers : public HeadlessRun {
 protected:
  HeadlessOptions Options(const std::string& cartridge, uint32_t frames,
                          const std::string& script = "") {
    HeadlessOptions options;
    options.cartridge = cartridge;
    options.frames = frames;
    if (!script.empty()) options.inputFile = WriteText("input.txt", script);
    return options;
  }
};

// Three pulses a frame for a second: the program prints 003 as the most it saw in a frame,
// and the face, which moves by each frame's pulses, has gone 180 pixels (wrapping at 256).
TEST_F(RunnerControllers, SpinnerProgramCountsThePulsesOfEachFrame) {
  const struct {
    const char* name;
    ControllerType type;
    std::string script;
    uint8_t x, y;
    const char* most1;
    const char* most2;
  } cases[] = {
      {"super action", ControllerType::SuperAction, EveryFrame("0 spin 3"), (120 + 180) & 0xFF, 88,
       "003", "000"},
      {"driving, left", ControllerType::Driving, EveryFrame("0 spin -3"), (120 - 180) & 0xFF, 88,
       "003", "000"},
      // The trackball's X on port 1 and Y on port 2; the program moves the face down for a
      // turn down.
      {"roller", ControllerType::Roller, EveryFrame("1 roll 2 -2"), 120 + 120, 88 + 120, "002",
       "002"},
      {"hand controllers take none", ControllerType::Hand, EveryFrame("0 spin 3"), 120, 88, "000",
       "000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessOptions options = Options(kSpinner, 200, c.script);
    options.controllers = {c.type,
                           c.type == ControllerType::Roller ? c.type : ControllerType::Hand};
    const Outcome run = RunWith(options);
    ASSERT_EQ(run.status, kExitOk) << run.error;
    EXPECT_EQ(run.memory[kFaceX], c.x);
    EXPECT_EQ(run.memory[kFaceY], c.y);
    EXPECT_EQ(Text(run.vram, kMostOfPort1, 3), c.most1);
    EXPECT_EQ(Text(run.vram, kMostOfPort2, 3), c.most2);
  }
}

// The sprites shown, as (x, pattern), from the attribute table; the program moves its
// sprites from slot to slot from frame to frame, so they are found by what they are.
std::vector<std::pair<int, int>> Sprites(const Outcome& run) {
  std::vector<std::pair<int, int>> sprites;
  for (uint16_t at = run.spriteAttributes; at < run.spriteAttributes + 128; at += 4) {
    if (run.vram[at] != 0xD1) sprites.emplace_back(run.vram[at + 1], run.vram[at + 2]);
  }
  return sprites;
}

// The controller program lights a pressed key with a sprite of its character: purple is key
// 13 ('P', character 45) and blue key 12 ('B', 44), drawn where the program puts them, over
// each controller's picture (x 56 + 8 and 160 + 8).
TEST_F(RunnerControllers, TheSuperActionControllersPurpleAndBlueShow) {
  HeadlessOptions options =
      Options(kRomDir + "cvbasic_controller_sac.rom", 90, "60 0 purple down\n60 1 blue down\n");
  options.controllers = {ControllerType::SuperAction, ControllerType::SuperAction};
  const Outcome run = RunWith(options);
  ASSERT_EQ(run.status, kExitOk) << run.error;
  std::vector<std::pair<int, int>> sprites = Sprites(run);
  std::sort(sprites.begin(), sprites.end());
  EXPECT_EQ(sprites, (std::vector<std::pair<int, int>>{{56 + 8, 45}, {160 + 8, 44}}));

  // On hand controllers the same inputs are nothing.
  options.controllers = {ControllerType::Hand, ControllerType::Hand};
  EXPECT_TRUE(Sprites(RunWith(options)).empty());
}

// A count of starts kept in the EEPROM across runs: the file is read before and written
// after each, as it is; the banks show their signatures.
TEST_F(RunnerControllers, TheActivisionCartridgeKeepsItsEepromAcrossRuns) {
  const std::string eeprom = Path("cartridge.eeprom");
  for (uint8_t start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    HeadlessOptions options = Options(kActivision, 10);
    options.eeprom = eeprom;
    const Outcome run = RunWith(options);
    ASSERT_EQ(run.status, kExitOk) << run.error;
    EXPECT_EQ(run.board, "activision-24c256");
    EXPECT_EQ(run.memory[0x7020], 1) << "the banks' signatures";
    EXPECT_EQ(std::vector<uint8_t>(run.memory.begin() + 0x7000, run.memory.begin() + 0x700B),
              (std::vector<uint8_t>{1, 0xA5, 254, 2, 0xA5, 253, 3, 0xA5, 252, 0x55, 0xAA}));
    EXPECT_EQ(run.memory[0x7021], start);
    EXPECT_EQ(run.memory[0x7022], 1) << "read back as written";
    const std::string bytes = ReadAll(eeprom);
    ASSERT_EQ(bytes.size(), 32768u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x100]), start);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x101]), 0x5A);
    EXPECT_EQ(bytes.find_first_not_of('\xFF', 0x102), std::string::npos);
  }
  // Without the file it starts afresh every time.
  const Outcome fresh = RunWith(Options(kActivision, 10));
  EXPECT_EQ(fresh.memory[0x7021], 1);
}

// The runner as users call it: what --controller, --board and --eeprom take and refuse.
TEST_F(RunnerControllers, OptionsRefuseWhatCannotBe) {
  const std::string bios = kBinDir + "/COLECO.ROM";
  const std::string standard = Cartridge();
  const std::string wrongSize = Write("small.eeprom", std::vector<uint8_t>(100, 0x00));
  const std::string directory = Path("adir");
  fs::create_directory(directory);
  const struct {
    std::vector<std::string> args;
    int status;
    const char* fragment;
  } cases[] = {
      {{"--controller", "2:hand", standard}, 2, "expected N:TYPE with N 0 or 1"},
      {{"--controller", "0:paddle", standard},
       2,
       "the types are hand, super-action, roller, driving, none"},
      {{"--controller", "0:roller", "--controller", "1:hand", standard},
       2,
       "the Roller Controller takes both ports"},
      {{"--board", "activision-24c512", standard}, 2, "no such board (standard, megacart"},
      {{"--board", "megacart", standard}, 4, "less than the 32769 a megacart image has"},
      {{"--eeprom", Path("x.eeprom"), standard}, 11, "the cartridge's board (standard) has no"},
      {{"--eeprom", wrongSize, kActivision},
       11,
       "it is 100 bytes long: a 24C256 holds 32768 bytes, a 24C02 256"},
      {{"--eeprom", directory, kActivision}, 11, "it is a directory"},
      {{"--board", "activision-none", "--eeprom", Path("y.eeprom"), kActivision},
       11,
       "the cartridge's board (activision-none) has no EEPROM"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--bios", bios, "--frames", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, c.fragment)) << r.err;
    EXPECT_EQ(r.out, "") << "no report without a run";
  }
  EXPECT_FALSE(fs::exists(Path("x.eeprom")));
  EXPECT_FALSE(fs::exists(Path("y.eeprom")));

  // A 256-byte file is a 24C02's: the board takes that part, which the report names, and
  // the file stays that size.
  const std::string small = Write("c02.eeprom", std::vector<uint8_t>(256, 0xFF));
  const Result c02 = Run({"--bios", bios, "--frames", "2", "--eeprom", small, kActivision});
  EXPECT_EQ(c02.status, 0) << c02.err;
  EXPECT_TRUE(Has(c02.out, "cartridge activision-24c02 banks 4")) << c02.out;
  EXPECT_EQ(ReadAll(small).size(), 256u);
  const Result named =
      Run({"--bios", bios, "--frames", "2", "--board", "activision-none", kActivision});
  EXPECT_TRUE(Has(named.out, "cartridge activision-none banks 4")) << named.out;
}

}  // namespace
