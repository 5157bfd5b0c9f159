// SPDX-License-Identifier: MIT
// The pvcollib example programs of the shared test data on the open boot ROM: they call
// the OS routines for video, controllers, random numbers and sound. Screens are compared
// with golden PNGs (see golden_screen.h).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/headless/frame_capture.h"
#include "frontends/headless/headless_runner.h"
#include "frontends/headless/media_files.h"
#include "tests/resources/boot_machine.h"
#include "tests/resources/golden_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kRomDir = std::string(ZW_TESTDATA_DIR) + "/roms/";

using In = ControllerInput;

// From a frame on, controller 1 holds `pressed` (ControllerInput bits) and nothing else.
struct Press {
  uint32_t frame;
  uint32_t pressed;
};

class Pvcollib : public BootMachine {
 protected:
  void Start(const std::string& name) {
    InsertFile(kRomDir + name);
    machine.GetCpu().SetTrapCallback(
        [](uint32_t, uint32_t, uint32_t, void* context) {
          ++*static_cast<int*>(context);
          return 1;
        },
        &invalid);
  }
  // Runs up to frame `until`, applying the events on their frames.
  void RunTo(uint32_t until, const std::vector<Press>& presses = {}) {
    while (frame < until) {
      for (const Press& p : presses) {
        if (p.frame == frame) machine.GetControllers().SetInput(0, {p.pressed});
      }
      RunFrames(1);
      ++frame;
    }
  }
  std::string Text(int row, int column, size_t length) {
    return VramText(Video().GetNameTable() + row * 32 + column, length);
  }
  void ExpectScreen(const std::string& golden) {
    ExpectGoldenScreen(machine.GetVideoProcessor(), golden);
  }

  uint32_t frame = 0;
  int invalid = 0;
};

struct ScreenCase {
  const char* rom;
  const char* golden;
  uint32_t frames;
  std::vector<Press> presses;
};

class PvcollibScreen : public Pvcollib, public testing::WithParamInterface<ScreenCase> {};

TEST_P(PvcollibScreen, ShowsItsIntendedScreen) {
  Start(GetParam().rom);
  RunTo(GetParam().frames, GetParam().presses);
  EXPECT_EQ(invalid, 0);
  ExpectScreen(GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(
    BootRom, PvcollibScreen,
    testing::Values(ScreenCase{"pvcollib_helloworld.rom", "helloworld", 600, {}},
                    ScreenCase{"pvcollib_palntsc.rom", "palntsc", 600, {}},
                    ScreenCase{"pvcollib_input.rom",
                               "input",
                               600,
                               {{300, In::kLeft | In::Keypad(2)}, {310, 0}}},
                    ScreenCase{"pvcollib_music.rom", "music", 600, {}},
                    ScreenCase{"pvcollib_simplesound.rom", "simplesound", 600, {}},
                    ScreenCase{"pvcollib_random.rom", "random", 600, {}},
                    ScreenCase{"pvcollib_notcompress.rom", "notcompress", 600, {}},
                    ScreenCase{"pvcollib_rlecompress.rom", "rlecompress", 600, {}},
                    ScreenCase{"pvcollib_dancompress.rom", "dancompress", 600, {}},
                    ScreenCase{"pvcollib_plecompress.rom", "plecompress", 600, {}},
                    ScreenCase{"pvcollib_animatedsprite.rom",
                               "animatedsprite",
                               600,
                               {{200, In::kUp | In::kRight}, {240, 0}}},
                    ScreenCase{"pvcollib_bunny.rom", "bunny_title", 600, {}},
                    ScreenCase{"pvcollib_bunny.rom",
                               "bunny_game",
                               600,
                               {{300, In::Keypad(1)}, {310, 0}, {400, In::kRight}}}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.golden); });

// The PAL console: the open boot ROM reports 50 frames a second at 0x0069, which
// pvcollib_palntsc reads, and the frames are the PAL chip's 313 lines.
TEST_F(Pvcollib, PalntscTellsTheConsoles) {
  for (const VideoStandard region : {VideoStandard::Pal, VideoStandard::Ntsc}) {
    const bool pal = region == VideoStandard::Pal;
    SCOPED_TRACE(pal ? "PAL" : "NTSC");
    machine.SetRegion(region);
    machine.SetSpeedControl(NmiControlType::Fixed, pal ? 50 : 60);  // the console's frames
    machine.Reset();
    EXPECT_EQ(Mem(ConsoleMachine::kBiosRegionByte), pal ? 50 : 60);
    EXPECT_EQ(machine.GetCyclesLeft(), pal ? 62'743u : 57'271u);
    Start("pvcollib_palntsc.rom");
    frame = 0;
    RunTo(120);
    std::string screen;
    for (int row = 0; row < 24; ++row) screen += Text(row, 0, 32);
    EXPECT_NE(screen.find(pal ? "PAL CONSOLE" : "NTSC CONSOLE"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(pal ? "NTSC" : "PAL "), std::string::npos) << screen;
  }
}

// pvcollib_plecompress's decompressor reads VRAM back after setting the address with the
// write bit, through the read-ahead latch. Its picture is garbled on the open boot ROM; by
// eye it is the picture MAME's coleco driver shows on the same boot ROM.

// Every direction and key reaches the program through CONTROLLER_SCAN: directions and the
// fire buttons on row 10, keys on row 12.
TEST_F(Pvcollib, InputShowsEachDirectionAndKey) {
  struct Case {
    uint32_t pressed;
    int row;
    const char* text;
  };
  const Case cases[] = {
      {In::kUp, 10, "UP PRESSED   "},       {In::kRight, 10, "RIGHT PRESSED"},
      {In::kDown, 10, "DOWN PRESSED "},     {In::kLeft, 10, "LEFT PRESSED "},
      {In::kFireLeft, 10, "FIRE1 PRESSED"}, {In::kFireRight, 10, "FIRE2 PRESSED"},
      {In::kStar, 12, "STAR PRESSED "},     {In::kHash, 12, "SHARP PRESSED"},
  };
  Start("pvcollib_input.rom");
  RunTo(60);
  // Nothing pressed, nothing reported: this needs the NMI that comes at once when the
  // program enables it with the frame flag set (without it the program shows "KEY 0").
  EXPECT_EQ(Text(10, 0, 32).find("PRESSED"), std::string::npos) << Text(10, 0, 32);
  EXPECT_EQ(Text(12, 0, 32).find("PRESSED"), std::string::npos) << Text(12, 0, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const uint32_t at = frame;
    RunTo(at + 5, {{at, c.pressed}});
    EXPECT_EQ(Text(c.row, 9, 13), c.text);
    RunTo(at + 10, {{at + 5, 0}});
  }
  for (int key = 0; key <= 9; ++key) {
    SCOPED_TRACE(key);
    const uint32_t at = frame;
    RunTo(at + 10, {{at, In::Keypad(key)}, {at + 5, 0}});
    EXPECT_EQ(Text(12, 9, 13), "KEY " + std::to_string(key) + " PRESSED");
  }
  EXPECT_EQ(invalid, 0);
}

TEST_F(Pvcollib, RandomPrintsADifferentNumberOnEachFirePress) {
  Start("pvcollib_random.rom");
  RunTo(100);
  std::vector<std::string> seen{Text(10, 4, 20)};
  for (int press = 0; press < 8; ++press) {
    const uint32_t at = frame;
    RunTo(at + 20, {{at, In::kFireLeft}, {at + 5, 0}});
    const std::string shown = Text(10, 4, 20);
    EXPECT_EQ(shown.substr(0, 14), "RANDOM NUMBER=");
    for (const std::string& before : seen) EXPECT_NE(shown, before) << "press " << press;
    seen.push_back(shown);
  }
}

// The sprite follows the joystick: its attribute entry 0 moves by the direction held.
TEST_F(Pvcollib, AnimatedSpriteMovesWithTheJoystick) {
  Start("pvcollib_animatedsprite.rom");
  RunTo(100);
  // The program parks unused sprites below the screen; the first one on it is the figure.
  uint32_t attributes = Video().GetSpriteAttrTable();
  while (Vram(attributes) >= 0xC0 && attributes < Video().GetSpriteAttrTable() + 128u)
    attributes += 4;
  const int y0 = Vram(attributes), x0 = Vram(attributes + 1);
  const struct {
    uint32_t direction;
    int dx, dy;  // sign of the movement
  } cases[] = {{In::kRight, 1, 0}, {In::kDown, 0, 1}, {In::kLeft, -1, 0}, {In::kUp, 0, -1}};
  int y = y0, x = x0;
  for (const auto& c : cases) {
    const uint32_t at = frame;
    RunTo(at + 20, {{at, c.direction}, {at + 15, 0}});
    const int ny = Vram(attributes), nx = Vram(attributes + 1);
    EXPECT_EQ((nx > x) - (nx < x), c.dx) << c.direction;
    EXPECT_EQ((ny > y) - (ny < y), c.dy) << c.direction;
    x = nx;
    y = ny;
  }
  EXPECT_EQ(invalid, 0);
}

// --- Sound, from the headless runner's audio recording -----------------------------------

constexpr uint32_t kRate = HeadlessRunner::kAudioRate;

std::vector<int16_t> RecordAudio(const std::string& rom, const std::string& script, uint32_t frames,
                                 const fs::path& dir) {
  const std::string scriptPath = (dir / "input.txt").string();
  {
    std::ofstream out(scriptPath);
    out << script;
  }
  HeadlessOptions options;
  options.cartridge = kRomDir + rom;
  options.bios = kBiosPath;
  options.frames = frames;
  options.inputFile = scriptPath;
  options.audio = (dir / "sound.wav").string();
  HeadlessRunner runner(options);
  EXPECT_EQ(runner.Run(), kExitOk) << runner.Error();
  EXPECT_EQ(runner.Report().invalidCount, 0u);
  return ReadWavSamples(options.audio);
}

// Strength of frequency `hz` in `count` samples from `first` (Goertzel), normalised by
// the window's energy so that 1 is a pure tone.
double Strength(const std::vector<int16_t>& s, size_t first, size_t count, double hz) {
  const double k = 2 * std::cos(2 * M_PI * hz / kRate);
  double s1 = 0, s2 = 0, energy = 0;
  for (size_t i = first; i < first + count && i < s.size(); ++i) {
    const double x = s[i];
    const double v = x + k * s1 - s2;
    s2 = s1;
    s1 = v;
    energy += x * x;
  }
  if (energy == 0) return 0;
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return 2 * power / (energy * static_cast<double>(count));
}

double Rms(const std::vector<int16_t>& s, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

constexpr size_t kFrameSamples = kRate / 60;

double ToneHz(int period) {
  return 3579545.0 / (32.0 * period);
}

class PvcollibSound : public testing::Test {
 protected:
  TempDir temp{"zw-pvcollib"};
  const fs::path& dir = temp.path;
};

// Joystick right starts three songs; each note is checked in the middle of its written
// length: its own fundamental is strong there and a 1% detuned one is much weaker.
TEST_F(PvcollibSound, MusicPlaysItsNotesOnThreeToneChannels) {
  const std::vector<int16_t> audio =
      RecordAudio("pvcollib_music.rom", "60 0 right down\n70 0 right up\n", 240, dir);
  ASSERT_GT(audio.size(), 200 * kFrameSamples);
  // Songs start on the frame after the press is seen. Frames from then, as the data says:
  // tone 1 opens with p = 0x55 for 16 frames, then p = 0x50 for 16; tone 2 rests 16 then
  // plays p = 0x11D for 14; tone 3 rests 48, then p = 0x47 for 64.
  size_t start = 0;
  while (start < audio.size() && Rms(audio, start, kFrameSamples / 4) < 100) start += 16;
  ASSERT_LT(start, 80 * kFrameSamples) << "no sound after the press";
  const struct {
    int first, last;  // frames from the start, inside the note
    int period;
  } notes[] = {{2, 14, 0x55}, {18, 30, 0x50}, {18, 28, 0x11D}, {52, 108, 0x47}};
  for (const auto& n : notes) {
    SCOPED_TRACE(n.period);
    const size_t at = start + static_cast<size_t>(n.first) * kFrameSamples;
    const size_t length = static_cast<size_t>(n.last - n.first) * kFrameSamples;
    const double hz = ToneHz(n.period);
    // The strongest frequency within 5% of the note's is its own, to 1%.
    double best = 0, bestHz = 0;
    for (double f = hz * 0.95; f <= hz * 1.05; f += hz * 0.001) {
      const double v = Strength(audio, at, length, f);
      if (v > best) {
        best = v;
        bestHz = f;
      }
    }
    EXPECT_GT(best, 0.02);
    EXPECT_NEAR(bestHz, hz, hz * 0.01);
  }
  // Tone 3 rests for its first 48 frames.
  const double early =
      Strength(audio, start + 20 * kFrameSamples, 24 * kFrameSamples, ToneHz(0x47));
  EXPECT_GT(Strength(audio, start + 52 * kFrameSamples, 56 * kFrameSamples, ToneHz(0x47)),
            4 * early);
  // Tone 2's first note ends after its 14 frames and a 2-frame rest follows.
  const double held = Strength(audio, start + 20 * kFrameSamples, kFrameSamples, ToneHz(0x11D));
  const double rest = Strength(audio, start + 30 * kFrameSamples + kFrameSamples / 4,
                               kFrameSamples / 2, ToneHz(0x11D));
  EXPECT_GT(held, 4 * rest);
}

// Each direction starts one effect: a swept tone, a fixed and a swept noise, a tone
// swept in pitch and level. Swept ones change over their length; the two noises have
// their own kinds and shift rates.
TEST_F(PvcollibSound, SimpleSoundPlaysToneAndNoiseEffects) {
  const char* directions[] = {"up", "down", "left", "right"};
  double loudest = 0;
  int sounding = 0;
  double leftLines = 0, downLines = 0;
  for (const char* d : directions) {
    SCOPED_TRACE(d);
    const std::string script = std::string("60 0 ") + d + " down\n64 0 " + d + " up\n";
    const std::vector<int16_t> audio = RecordAudio("pvcollib_simplesound.rom", script, 160, dir);
    ASSERT_GT(audio.size(), 150 * kFrameSamples);
    EXPECT_LT(Rms(audio, 0, 55 * kFrameSamples), 50) << "sound before the press";
    const double peak = Rms(audio, 60 * kFrameSamples, 20 * kFrameSamples);
    if (peak > 100) ++sounding;
    loudest = std::max(loudest, peak);
    // Left is periodic noise at clock / 512: lines at multiples of a fifteenth of that.
    // Down is white noise at clock / 2048: a hiss below its shift rate of 1748 Hz.
    const size_t at = 62 * kFrameSamples;
    const size_t length = 18 * kFrameSamples;
    const auto mean = [&](double from, double step, int count) {
      double sum = 0;
      for (int i = 0; i < count; ++i) sum += Strength(audio, at, length, from + i * step);
      return sum / count;
    };
    const double buzz = 3579545.0 / 512 / 15;
    const double lines = mean(buzz, buzz, 4);
    if (std::string(d) == "left") {
      leftLines = lines;
      EXPECT_GT(lines, 50 * mean(1.03 * buzz, buzz, 4));  // beside the lines: nothing
    }
    if (std::string(d) == "down") {
      downLines = lines;
      EXPECT_GT(mean(200, 50, 29), 20 * mean(5000, 50, 61));
    }
  }
  EXPECT_GT(leftLines, 0.05);
  EXPECT_LT(downLines, leftLines / 5);
  EXPECT_EQ(sounding, 4);
  EXPECT_GT(loudest, 1000);
}

}  // namespace
