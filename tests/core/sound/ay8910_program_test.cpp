// SPDX-License-Identifier: MIT
// Programs that drive the module's sound chip, through the headless runner and its
// recording (as `--audio` writes it): our own tone cartridge, and the shared CVBasic game
// built for the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/sound/ay8910.h"
#include "core/sound/sound_levels.h"
#include "frontends/headless/headless_runner.h"
#include "tests/core/sound/audio_measures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kBinDir = ZW_BIN_DIR;
const std::string kToneRom = ZW_AY_TONE_ROM;
const std::string kViboritas = std::string(ZW_TESTDATA_DIR) + "/roms/cvbasic_viboritas_sgm.rom";
constexpr size_t kRate = HeadlessRunner::kAudioRate;

HeadlessOptions Options(const std::string& cartridge, uint32_t frames, const std::string& audio) {
  HeadlessOptions options;
  options.cartridge = cartridge;
  options.bios = kBinDir + "/COLECO.ROM";
  options.frames = frames;
  options.audio = audio;
  return options;
}

TEST(AyPrograms, ToneCartridgeIsHeardInTheRecordingOnlyWithTheModule) {
  TempDir temp{"zw-ay-programs"};
  for (const bool module : {true, false}) {
    const std::string wav = temp / (module ? "with.wav" : "without.wav");
    HeadlessOptions options = Options(kToneRom, 120, wav);
    options.superGameModule = module;
    HeadlessRunner runner(options);
    ASSERT_EQ(runner.Run(), kExitOk) << runner.Error();
    const std::vector<int16_t> samples = ReadWavSamples(wav);
    ASSERT_GE(samples.size(), 2 * kRate - kRate / 20);
    if (!module) {
      EXPECT_EQ(Rms(samples, 0), 0.0);
      continue;
    }
    EXPECT_EQ(runner.Machine().GetAy8910().GetRegister(7), 0x3E);
    // Channel A at period 448, step 12: a square over the step's level, centred by the
    // DC blocker; past its settling.
    const double expected = 1'789'772.5 / (16 * 448);
    EXPECT_NEAR(Frequency(samples, kRate, kRate / 2), expected, 0.01 * expected);
    const double half = Ay8910::kLevelUnits[12] / 2.0 / sound_levels::kUnitsPerSample;
    EXPECT_NEAR(Rms(samples, kRate / 2), half, 0.03 * half);
  }
}

// With the module the game finds its RAM at 0x2000-0x7FFF and sets its sound chip up; it
// plays its music and effects on the console's chip only, so the module's stays silent:
// R7 = 0xB8 (tones and noise off, port B output), volumes 0. Without the module it shows
// its "not detected" screen, and the chip's port reads 0xFF as on a bare console.
TEST(AyPrograms, CvbasicGameSetsTheModulesChipUpOnlyWithTheModule) {
  ASSERT_TRUE(fs::exists(kViboritas)) << kViboritas;
  TempDir temp{"zw-ay-programs"};
  for (const bool module : {true, false}) {
    const std::string wav = temp / (module ? "with.wav" : "without.wav");
    HeadlessOptions options = Options(kViboritas, 600, wav);
    options.superGameModule = module;
    HeadlessRunner runner(options);
    ASSERT_EQ(runner.Run(), kExitOk) << runner.Error();
    const auto& vram = runner.Machine().GetVideoProcessor().GetVram();
    const std::string text(vram.begin(), vram.end());
    EXPECT_EQ(text.find("SUPER GAME MODULE NOT DETECTED") == std::string::npos, module);
    EXPECT_EQ(text.find("nanochess 1990") != std::string::npos, module);
    ConsoleMachine& machine = runner.Machine();
    machine.GetCpu().OutputPort(0x50, 7);
    EXPECT_EQ(machine.GetCpu().InputPort(0x52), module ? 0xB8 : 0xFF) << module;
    if (!module) continue;
    for (int reg = 8; reg <= 10; ++reg) EXPECT_EQ(machine.GetAy8910().GetRegister(reg), 0);
    EXPECT_GT(Rms(ReadWavSamples(wav), 0), 200);  // the console chip's music
  }
}

}  // namespace
