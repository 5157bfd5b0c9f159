// SPDX-License-Identifier: MIT
// The bank-switched (MegaCart) and Super Game Module programs of the shared test data,
// whole, through the headless runner on the open boot ROM: each shows what MAME shows for
// it (the README beside the images), with and without the module. Screens are compared
// with golden PNGs (see golden_screen.h); the texts that say a program passed are also
// looked for in the name table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "frontends/headless/headless_runner.h"
#include "tests/resources/golden_screen.h"
#include "tests/resources/rom_images.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace {

const std::string kRomDir = std::string(ZW_TESTDATA_DIR) + "/roms/";

struct ProgramCase {
  const char* golden;
  const char* rom;
  bool module;
  const char* script;  // input events, as the runner reads them
  const char* text;    // shown somewhere in the name table; empty: none checked
  const char* board;
  uint32_t banks;
};

bool NameTableHas(const VideoProcessor& video, const std::string& text) {
  std::string names;
  for (uint32_t i = 0; i < 768; ++i) {
    names += static_cast<char>(video.PeekVram(video.GetNameTable() + i));
  }
  return names.find(text) != std::string::npos;
}

class SharedProgram : public testing::TestWithParam<ProgramCase> {
 protected:
  TempDir temp{"zw-megacart"};
};

TEST_P(SharedProgram, ShowsWhatMameShows) {
  const ProgramCase& c = GetParam();
  HeadlessOptions options;
  options.cartridge = kRomDir + c.rom;
  options.bios = kBiosPath;
  options.frames = 600;
  options.superGameModule = c.module;
  if (*c.script != '\0') options.inputFile = temp.Write("input.txt", std::string(c.script));
  HeadlessRunner runner(options);
  ASSERT_EQ(runner.Run(), kExitOk) << runner.Error();
  ConsoleMachine& machine = runner.Machine();
  // pvcollib's module test recognises the module by its sound chip's registers; its golden
  // screen was made with them read back as the chip masks them.
  if (c.module && std::string(c.rom) == "pvcollib_sgmtest.rom" &&
      machine.GetCpu().InputMapEntry(0x52) < 0) {
    GTEST_SKIP() << "no sound chip of the module on port 0x52";
  }
  EXPECT_EQ(runner.Report().cartridgeBoard, c.board);
  EXPECT_EQ(runner.Report().cartridgeBanks, c.banks);
  EXPECT_EQ(runner.Report().superGameModule, c.module);
  // Without the module pvcollib's test overwrites its own stack and runs astray.
  if (std::string(c.golden) != "sgmtest_nosgm") {
    EXPECT_EQ(runner.Report().invalidCount, 0u);
  }
  if (*c.text != '\0') {
    EXPECT_TRUE(NameTableHas(machine.GetVideoProcessor(), c.text)) << c.text;
  }
  ExpectGoldenScreen(machine.GetVideoProcessor(), c.golden);
}

constexpr const char* kMega = "megacart";
constexpr const char* kStandard = "standard";

INSTANTIATE_TEST_SUITE_P(
    MegaCartAndModule, SharedProgram,
    testing::Values(
        // Three pictures, one in each of banks 0-2, chosen by the controller.
        ProgramCase{"megacart_64k", "pvcollib_megacart_64k.rom", true, "", "", kMega, 4},
        ProgramCase{"megacart_64k_left", "pvcollib_megacart_64k.rom", true, "300 0 left down\n", "",
                    kMega, 4},
        ProgramCase{"megacart_64k_fire", "pvcollib_megacart_64k.rom", true,
                    "300 0 fire-left down\n", "", kMega, 4},
        ProgramCase{"megabanks", "megabanks_128k.rom", true, "", "ALL BANKS OK", kMega, 8},
        ProgramCase{"bank_portrait", "cvbasic_bank_128k.rom", true, "", "", kMega, 8},
        ProgramCase{"sgmtest", "pvcollib_sgmtest.rom", true, "", "YEAH SGM SUPPORT IS OK !",
                    kStandard, 0},
        ProgramCase{"sgmtest_nosgm", "pvcollib_sgmtest.rom", false, "", "", kStandard, 0},
        ProgramCase{"viboritas", "cvbasic_viboritas_sgm.rom", true, "", "nanochess 1990", kStandard,
                    0},
        ProgramCase{"viboritas_nosgm", "cvbasic_viboritas_sgm.rom", false, "",
                    "SUPER GAME MODULE NOT DETECTED", kStandard, 0}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.golden); });

// The music is read from bank 1 in the NMI handler while the portrait's bank 2 is selected:
// it sounds only if each select takes effect at once. Quarter seconds from the first note
// on: nearly all of them sound, and their pitch moves (a tune, not one held tone).
TEST(SharedProgramSound, BankedMusicPlays) {
  TempDir temp{"zw-megacart"};
  HeadlessOptions options;
  options.cartridge = kRomDir + "cvbasic_bank_128k.rom";
  options.bios = kBiosPath;
  options.frames = 900;
  options.audio = (temp.path / "music.wav").string();
  HeadlessRunner runner(options);
  ASSERT_EQ(runner.Run(), kExitOk) << runner.Error();
  const std::vector<int16_t> samples = ReadWavSamples(options.audio);
  constexpr size_t kQuarter = HeadlessRunner::kAudioRate / 4;
  ASSERT_GE(samples.size(), 56 * kQuarter);
  int sounding = 0;
  std::set<int> pitches;
  for (size_t window = 4; window < 56; ++window) {
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(window * kQuarter);
    double energy = 0;
    int crossings = 0;
    for (auto it = first; it != first + kQuarter; ++it) {
      energy += double(*it) * *it;
      if (it != first && ((*(it - 1) < 0) != (*it < 0))) ++crossings;
    }
    // A channel at attenuation 0 swings 2,600 steps: a note at a game's level is far over 150.
    if (std::sqrt(energy / kQuarter) > 150) ++sounding;
    pitches.insert(crossings / 50);
  }
  EXPECT_GE(sounding, 48);
  EXPECT_GE(pitches.size(), 5u);
}

}  // namespace
