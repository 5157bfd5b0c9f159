// SPDX-License-Identifier: MIT
// Whole programs through the headless runner with the open boot ROM: our demo cartridge
// and the free programs of the shared test data.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/headless/headless_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kBinDir = ZW_BIN_DIR;
const std::string kRomDir = std::string(ZW_TESTDATA_DIR) + "/roms/";

class TempFiles {
 public:
  std::string Path(const std::string& name) const { return temp / name; }
  std::string Script(const std::string& text) const { return temp.Write("input.txt", text); }
  TempDir temp{"zw-programs"};
  const fs::path& dir = temp.path;
};

struct RunResult {
  int status = -1;
  HeadlessReport report;
  std::vector<uint8_t> vram;
  std::array<uint8_t, 8> registers{};
  std::string error;
};

RunResult RunCartridge(const std::string& cartridge, uint32_t frames,
                       const std::string& script = "", const std::string& audio = "") {
  if (!fs::exists(cartridge)) {
    ADD_FAILURE() << "missing cartridge image " << cartridge;
    return {};
  }
  HeadlessOptions options;
  options.cartridge = cartridge;
  options.bios = kBinDir + "/COLECO.ROM";
  options.frames = frames;
  options.inputFile = script;
  options.audio = audio;
  HeadlessRunner runner(options);
  RunResult run;
  run.status = runner.Run();
  run.error = runner.Error();
  run.report = runner.Report();
  const auto& vram = runner.Machine().GetVideoProcessor().GetVram();
  run.vram.assign(vram.begin(), vram.end());
  run.registers = runner.Machine().GetVideoProcessor().GetRegisters();
  return run;
}

std::string Text(const std::vector<uint8_t>& vram, uint16_t address, size_t length) {
  return std::string(vram.begin() + address, vram.begin() + address + length);
}

// Demo cartridge layout (see its source): name table 0x1800, sprite attributes 0x1B00.
constexpr uint16_t kTitle = 0x1825;
constexpr uint16_t kKeyCell = 0x1A8C;
constexpr uint16_t kCollisionText = 0x1AC2;
constexpr uint16_t kBallY = 0x1B00;
constexpr uint16_t kBallX = 0x1B01;

class Demo : public testing::Test {
 protected:
  const std::string cartridge = kBinDir + "/demo.rom";
  TempFiles files;
};

TEST_F(Demo, ShowsItsTitleAfterStartUp) {
  const RunResult run = RunCartridge(cartridge, 30);
  ASSERT_EQ(run.status, kExitOk) << run.error;
  EXPECT_EQ(Text(run.vram, kTitle, 21), "ZANTOR DEMO CARTRIDGE");
  EXPECT_EQ(Text(run.vram, kKeyCell - 10, 10), "LAST KEY: ");
  EXPECT_EQ(run.vram[kKeyCell], '-');
  EXPECT_EQ(run.report.invalidCount, 0u);
}

TEST_F(Demo, HoldingADirectionMovesTheBallOnePixelAFrame) {
  const struct {
    const char* input;
    int dx;
    int dy;
  } cases[] = {{"right", 30, 0}, {"left", -30, 0}, {"down", 0, 30}, {"up", 0, -30}};
  for (const auto& c : cases) {
    const std::string script = "60 0 " + std::string(c.input) + " down\n90 0 " + c.input + " up\n";
    const RunResult run = RunCartridge(cartridge, 120, files.Script(script));
    ASSERT_EQ(run.status, kExitOk) << run.error;
    EXPECT_EQ(run.vram[kBallX], 48 + c.dx) << c.input;
    // The attribute table holds Y one line above the sprite's top row.
    EXPECT_EQ(run.vram[kBallY], (100 + c.dy) & 0xFF) << c.input;
  }
  // Controller 2's joystick does not move controller 1's ball.
  const RunResult other = RunCartridge(cartridge, 120, files.Script("60 1 right down\n"));
  EXPECT_EQ(other.vram[kBallX], 48);
}

TEST_F(Demo, KeypadShowsTheLastKeyPressed) {
  const struct {
    const char* input;
    char shown;
  } cases[] = {{"keypad-0", '0'},
               {"keypad-7", '7'},
               {"keypad-9", '9'},
               {"keypad-star", '*'},
               {"keypad-hash", '#'}};
  for (const auto& c : cases) {
    const std::string script = "40 0 " + std::string(c.input) + " down\n45 0 " + c.input + " up\n";
    const RunResult run = RunCartridge(cartridge, 60, files.Script(script));
    ASSERT_EQ(run.status, kExitOk) << run.error;
    EXPECT_EQ(run.vram[kKeyCell], c.shown) << c.input;
  }
}

TEST_F(Demo, CollisionIsShownWhileTheBallTouchesTheBlock) {
  const RunResult apart =
      RunCartridge(cartridge, 100, files.Script("10 0 right down\n70 0 right up\n"));
  EXPECT_EQ(Text(apart.vram, kCollisionText, 9), std::string(9, ' '));
  const RunResult touching =
      RunCartridge(cartridge, 100, files.Script("10 0 right down\n85 0 right up\n"));
  EXPECT_EQ(touching.vram[kBallX], 48 + 75);
  EXPECT_EQ(Text(touching.vram, kCollisionText, 9), "COLLISION");
}

// Zero crossings per second of a stretch of samples.
double Frequency(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings / 2.0 / (static_cast<double>(to - from) / HeadlessRunner::kAudioRate);
}

double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST_F(Demo, FireButtonsPlayAToneAndNoise) {
  constexpr size_t kPerFrame = HeadlessRunner::kAudioRate * 59736 / 3579545;  // 801
  const std::string tone = files.Path("tone.wav");
  ASSERT_EQ(
      RunCartridge(cartridge, 120, files.Script("30 0 fire-left down\n90 0 fire-left up\n"), tone)
          .status,
      kExitOk);
  const std::vector<int16_t> samples = ReadWavSamples(tone);
  ASSERT_GE(samples.size(), 119 * kPerFrame);
  EXPECT_EQ(Rms(samples, 0, 25 * kPerFrame), 0.0);
  // Period 254: the chip's 3,579,545 / (32 x 254) Hz, a square at attenuation 0 (2,600
  // steps from silence to its peak, centred by the DC blocker).
  EXPECT_NEAR(Frequency(samples, 40 * kPerFrame, 85 * kPerFrame), 3579545.0 / (32 * 254), 0.5);
  EXPECT_NEAR(Rms(samples, 40 * kPerFrame, 85 * kPerFrame), 1300.0, 40.0);
  // Silence again once the DC blocker has let go of the last level.
  EXPECT_EQ(Rms(samples, 110 * kPerFrame, 119 * kPerFrame), 0.0);

  const std::string noise = files.Path("noise.wav");
  ASSERT_EQ(RunCartridge(cartridge, 120, files.Script("30 0 fire-right down\n"), noise).status,
            kExitOk);
  const std::vector<int16_t> noisy = ReadWavSamples(noise);
  ASSERT_GE(noisy.size(), 119 * kPerFrame);
  EXPECT_EQ(Rms(noisy, 0, 25 * kPerFrame), 0.0);
  EXPECT_GT(Rms(noisy, 40 * kPerFrame, 115 * kPerFrame), 1000.0);
  // Noise crosses zero far more often than a 440 Hz tone.
  EXPECT_GT(Frequency(noisy, 40 * kPerFrame, 115 * kPerFrame), 1000.0);
}

struct RomCase {
  const char* file;
  uint16_t textAddress;  // 0: the program shows no text; its sprites are checked instead
  const char* text;
};

class TestRom : public testing::TestWithParam<RomCase> {};

TEST_P(TestRom, BootsToItsMainScreenWithoutInvalidInstructions) {
  const RomCase c = GetParam();
  const RunResult run = RunCartridge(kRomDir + c.file, 300);
  ASSERT_EQ(run.status, kExitOk) << run.error;
  EXPECT_EQ(run.report.frames, 300u);
  EXPECT_EQ(run.report.invalidCount, 0u);
  EXPECT_NE(run.registers[1] & 0x40, 0) << "display not enabled";
  EXPECT_NE(run.registers[1] & 0x20, 0) << "NMI not enabled";
  if (c.textAddress != 0) {
    EXPECT_EQ(Text(run.vram, c.textAddress, std::string(c.text).size()), c.text);
  } else {
    // Sprites on screen that move from one frame to the next.
    const uint16_t attributes = static_cast<uint16_t>((run.registers[5] & 0x7F) << 7);
    EXPECT_NE(run.vram[attributes], 0xD0);
    const RunResult later = RunCartridge(kRomDir + c.file, 310);
    EXPECT_NE(Text(run.vram, attributes, 12), Text(later.vram, attributes, 12));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TestRom,
    testing::Values(RomCase{"cvbasic_controller.rom", 0x1824, "CVBasic controller test"},
                    RomCase{"cvbasic_example.rom", 0, ""},
                    RomCase{"cvbasic_test19.rom", 0x1804, "JUTER"},
                    RomCase{"cvbasic_viboritas_sgm.rom", 0x1AE9, "nanochess 1990"}),
    [](const testing::TestParamInfo<RomCase>& info) {
      std::string name = info.param.file;
      return name.substr(8, name.find('.') - 8);
    });

TEST(TestRomInput, ControllerProgramShowsScriptedPresses) {
  TempFiles files;
  const std::string rom = kRomDir + "cvbasic_controller.rom";
  const RunResult idle = RunCartridge(rom, 90);
  const struct {
    const char* script;
  } cases[] = {{"60 0 keypad-5 down\n"},   {"60 0 fire-left down\n"}, {"60 0 up down\n"},
               {"60 1 keypad-9 down\n"},   {"60 1 right down\n"},     {"60 0 keypad-star down\n"},
               {"60 0 keypad-hash down\n"}};
  std::vector<std::vector<uint8_t>> screens;
  for (const auto& c : cases) {
    const RunResult pressed = RunCartridge(rom, 90, files.Script(c.script));
    ASSERT_EQ(pressed.status, kExitOk) << pressed.error;
    EXPECT_NE(pressed.vram, idle.vram) << c.script;
    screens.push_back(pressed.vram);
  }
  // Each input shows differently.
  for (size_t i = 0; i < screens.size(); ++i) {
    for (size_t j = i + 1; j < screens.size(); ++j)
      EXPECT_NE(screens[i], screens[j]) << i << " " << j;
  }
}

// The program draws each controller with its two side buttons in row 11 of the name table
// (columns 6 and 12 for controller 1, 19 and 25 for controller 2) and lights a button by
// putting a sprite over it. Its left one is CVBasic's cont1.button, read in joystick mode.
TEST(TestRomInput, FireButtonsAreNamedAsTheProgramReadsThem) {
  TempFiles files;
  const std::string rom = kRomDir + "cvbasic_controller.rom";
  const RunResult idle = RunCartridge(rom, 90);
  const struct {
    const char* script;
    int x;
    int also = -1;
  } cases[] = {{"60 0 fire-left down\n", 6 * 8},
               {"60 0 fire-right down\n", 12 * 8},
               {"60 1 fire-left down\n", 19 * 8},
               {"60 1 fire-right down\n", 25 * 8},
               // Both at once: each is a line of its own.
               {"60 0 fire-left down\n60 0 fire-right down\n", 6 * 8, 12 * 8}};
  for (const auto& c : cases) {
    const std::string script = c.script;
    const RunResult pressed = RunCartridge(rom, 90, files.Script(script));
    ASSERT_EQ(pressed.status, kExitOk) << pressed.error;
    const uint16_t attributes = static_cast<uint16_t>((pressed.registers[5] & 0x7F) << 7);
    std::vector<int> lit;
    for (uint16_t sprite = attributes; sprite < attributes + 128; sprite += 4) {
      if (pressed.vram[sprite] != idle.vram[sprite]) lit.push_back(pressed.vram[sprite + 1]);
    }
    std::vector<int> expected{c.x};
    if (c.also >= 0) expected.push_back(c.also);
    EXPECT_EQ(lit, expected) << script;
  }
}

// A pressed key is lit by a sprite over it. The program was built with a CVBasic that
// decoded the codes of '*' and '#' the other way round, so, as on a console, '*' lights the
// key in the column of 9 ('#') and '#' the one in the column of 7 ('*').
TEST(TestRomInput, StarAndHashLightTheOtherKeyAsOnAConsole) {
  TempFiles files;
  const std::string rom = kRomDir + "cvbasic_controller.rom";
  const RunResult idle = RunCartridge(rom, 90);
  const auto litColumn = [&](const char* key) {
    const RunResult pressed =
        RunCartridge(rom, 90, files.Script(std::string("60 0 keypad-") + key + " down\n"));
    const uint16_t attributes = static_cast<uint16_t>((pressed.registers[5] & 0x7F) << 7);
    for (uint16_t sprite = attributes; sprite < attributes + 128; sprite += 4) {
      if (pressed.vram[sprite] != idle.vram[sprite]) return int{pressed.vram[sprite + 1]};
    }
    return -1;
  };
  EXPECT_EQ(litColumn("star"), litColumn("9"));
  EXPECT_EQ(litColumn("hash"), litColumn("7"));
  EXPECT_NE(litColumn("7"), litColumn("9"));
}

// Jump-table entries the open boot ROM does not provide report their slot on port 0x0F.
// Which entries those are changes as routines are written, so the test finds one in the
// built image: JP to PUSH AF; LD A,k; JP ...
TEST(OpenBootRom, CallsIntoMissingEntriesAreCountedNotTrapped) {
  std::ifstream in(kBinDir + "/COLECO.ROM", std::ios::binary);
  const std::vector<uint8_t> bios{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  ASSERT_EQ(bios.size(), 0x2000u);
  uint16_t entry = 0;
  for (int slot = 0; slot < 53 && entry == 0; ++slot) {
    const uint16_t at = static_cast<uint16_t>(0x1F61 + 3 * slot);
    if (bios[at] != 0xC3) continue;
    const uint16_t target = static_cast<uint16_t>(bios[at + 1] | bios[at + 2] << 8);
    if (target + 5u < bios.size() && bios[target] == 0xF5 && bios[target + 1] == 0x3E &&
        bios[target + 2] == slot && bios[target + 3] == 0xC3) {
      entry = at;
    }
  }
  if (entry == 0) GTEST_SKIP() << "the boot ROM provides every entry";

  // Started at the word in 0x800A: LD SP,7400h; CALL entry; JR $. NMIs return at once.
  std::vector<uint8_t> cart(0x100, 0x00);
  cart[0] = 0x55;
  cart[1] = 0xAA;
  cart[0x0A] = 0x40;
  cart[0x0B] = 0x80;
  cart[0x21] = 0xED;
  cart[0x22] = 0x45;
  const uint8_t code[] = {
      0x31, 0x00, 0x74, 0xCD, static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8),
      0x18, 0xFE};
  std::copy(std::begin(code), std::end(code), cart.begin() + 0x40);
  TempFiles files;
  const std::string path = files.Path("call.rom");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(cart.data()), static_cast<std::streamsize>(cart.size()));

  const RunResult run = RunCartridge(path, 10);
  ASSERT_EQ(run.status, kExitOk) << run.error;
  EXPECT_EQ(run.report.osStubCalls, 1u);
  EXPECT_EQ(run.report.firstOsStub, entry);
  EXPECT_EQ(run.report.invalidCount, 0u);
}

}  // namespace
