// SPDX-License-Identifier: MIT
// The libretro core driven through its API by our own front end (test_front_end.h), the
// way RetroArch drives it. Pictures are compared with the headless runner's, which runs
// the same machine on the same open boot ROM: the core must show what the runner shows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/machine/state_image.h"
#include "frontends/headless/headless_runner.h"
#include "tests/frontends/libretro/libretro_test_support.h"
#include "tests/frontends/libretro/test_front_end.h"
#include "tests/support/earlier_states.h"
#include "tests/support/temp_dir.h"

namespace {

std::set<uint32_t> Colors(const Frame& frame) {
  return {frame.pixels.begin(), frame.pixels.end()};
}

// The frame after `frames` calls of retro_run on a cartridge, under some options.
Frame CoreFrame(const std::string& rom, int frames,
                const std::map<std::string, std::string>& options = {}) {
  TestFrontEnd front;
  for (const auto& [key, value] : options) front.SetOption(key, value);
  EXPECT_TRUE(front.LoadFile(rom)) << front.log;
  front.Run(frames);
  return front.frame;
}

// A state of the core as earlier versions wrote it: a format 1 image (no time of saving,
// the machine's sections alone) with the old sound clock, cycles and samples, behind it.
std::vector<uint8_t> Format1State(const std::vector<uint8_t>& state, uint64_t cycles,
                                  uint64_t samples) {
  constexpr size_t kSessionPart = 20;
  const std::vector<uint8_t> machine = earlier_states::EarlierSoundLayout(
      earlier_states::EarlierControllersLayout(std::vector<uint8_t>(
          state.begin() + kStateHeaderSize + kSessionPart, state.begin() + ImageEnd(state))));
  std::vector<uint8_t> old(kStateHeaderSizeV1 + machine.size());
  std::copy_n(state.begin(), kStateHeaderSizeV1, old.begin());
  std::copy(machine.begin(), machine.end(), old.begin() + kStateHeaderSizeV1);
  Put(old, 8, 1, 4);
  Put(old, 60, old.size() - kStateHeaderSizeV1, 4);
  Reseal(old, old.size());
  old.resize(old.size() + 16);
  Put(old, old.size() - 16, cycles, 8);
  Put(old, old.size() - 8, samples, 8);
  return old;
}

}  // namespace

TEST(LibretroCore, DescribesItselfToTheFrontEnd) {
  TestFrontEnd front;
  EXPECT_EQ(front.api.apiVersion(), unsigned{RETRO_API_VERSION});
  retro_system_info system{};
  front.api.getSystemInfo(&system);
  EXPECT_STREQ(system.library_name, "ZantorWin");
  EXPECT_STREQ(system.library_version, ZW_VERSION);
  EXPECT_STREQ(system.valid_extensions, "rom|col|cv|bin");
  EXPECT_FALSE(system.need_fullpath);

  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  EXPECT_EQ(front.pixelFormat, RETRO_PIXEL_FORMAT_XRGB8888);
  retro_system_av_info av{};
  front.api.getSystemAvInfo(&av);
  EXPECT_EQ(av.geometry.base_width, 272u);
  EXPECT_EQ(av.geometry.base_height, 208u);
  EXPECT_EQ(av.geometry.max_width, 272u);
  EXPECT_EQ(av.geometry.max_height, 208u);
  // The console's frames: 59,736 cycles at 3,579,545 Hz.
  EXPECT_DOUBLE_EQ(av.timing.fps, 3579545.0 / 59736.0);
  EXPECT_EQ(av.timing.sample_rate, 48000.0);
  // Up, down, left, right, two fire buttons, ten keypad keys, the left stick's two axes and
  // the right stick's X (9 and 0); two ports.
  EXPECT_EQ(front.inputDescriptors, 2u * 19u);
}

// The same options with their defaults, whether the front end takes the categorised
// definitions or only plain variables.
TEST(LibretroCore, OffersTheSameOptionsBothWays) {
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> v2;
  {
    TestFrontEnd front(2);
    v2 = front.offered;
  }
  TestFrontEnd plain(0);
  ASSERT_FALSE(v2.empty());
  EXPECT_EQ(plain.offered.size(), v2.size());
  for (const auto& [key, offer] : v2) {
    ASSERT_TRUE(plain.offered.count(key)) << key;
    EXPECT_EQ(plain.offered[key].first, offer.first) << key;
    std::vector<std::string> a = offer.second, b = plain.offered[key].second;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << key;
  }
  const std::map<std::string, std::string> defaults = {
      {"zantorwin_sgm", "enabled"},    {"zantorwin_sprite_limit", "disabled"},
      {"zantorwin_palette", "table"},  {"zantorwin_border", "enabled"},
      {"zantorwin_region", "ntsc"},    {"zantorwin_vram_timing", "enabled"},
      {"zantorwin_pad_x", "1"},        {"zantorwin_pad_y", "2"},
      {"zantorwin_pad_r", "3"},        {"zantorwin_pad_l", "4"},
      {"zantorwin_pad_r2", "5"},       {"zantorwin_pad_l2", "6"},
      {"zantorwin_pad_r3", "7"},       {"zantorwin_pad_l3", "8"},
      {"zantorwin_pad_select", "*"},   {"zantorwin_pad_start", "#"},
      {"zantorwin_pad_rs_left", "9"},  {"zantorwin_pad_rs_right", "0"},
      {"zantorwin_pad_rs_up", "none"}, {"zantorwin_pad_rs_down", "none"},
  };
  ASSERT_EQ(v2.size(), defaults.size());
  for (const auto& [key, value] : defaults) EXPECT_EQ(v2[key].first, value) << key;
}

TEST(LibretroCore, PictureMatchesTheHeadlessRunnerAfter300Frames) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(300);
  EXPECT_EQ(front.framesShown, 300);
  const RgbFrame expected = HeadlessFrame(kExample, 300);
  EXPECT_EQ(DifferingPixels(front.frame, expected), 0u);
  // The three sprites on the backdrop, not an empty screen.
  EXPECT_GE(Colors(front.frame).size(), 3u);
}

// Every shared cartridge, our demo and a picture all transparent over a coloured backdrop:
// the core's frame is the runner's 32-bit picture, pixel for pixel.
TEST(LibretroCore, PictureMatchesTheHeadlessRunnerOnEveryCartridge) {
  std::vector<std::string> cartridges = {std::string(ZW_BIN_DIR) + "/demo.rom", ZW_TRANSPARENT_ROM};
  for (const auto& entry : std::filesystem::directory_iterator(kRomDir)) {
    if (entry.path().extension() == ".rom") cartridges.push_back(entry.path().string());
  }
  std::sort(cartridges.begin(), cartridges.end());
  ASSERT_GE(cartridges.size(), 20u);
  for (const std::string& rom : cartridges) {
    SCOPED_TRACE(rom);
    const Frame core = CoreFrame(rom, 200);
    EXPECT_EQ(DifferingPixels(core, HeadlessFrame(rom, 200)), 0u);
  }
  // Colour 0 is the dark blue backdrop, inside the picture as in the border, and again
  // once the program has started over after a reset.
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(ZW_TRANSPARENT_ROM)) << front.log;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "loaded" : "reset");
    front.Run(200);
    EXPECT_EQ(front.frame.pixels[100 * 272 + 100], 0x2020E0u);
    EXPECT_EQ(Colors(front.frame), std::set<uint32_t>{0x2020E0});
    front.api.reset();
  }
}

TEST(LibretroCore, BorderAndPaletteOptions) {
  const Frame framed = CoreFrame(kExample, 300);
  const Frame bare = CoreFrame(kExample, 300, {{"zantorwin_border", "disabled"}});
  ASSERT_EQ(bare.width, 256u);
  ASSERT_EQ(bare.height, 192u);
  for (unsigned y = 0; y < bare.height; ++y) {
    for (unsigned x = 0; x < bare.width; ++x) {
      ASSERT_EQ(bare.pixels[y * 256 + x], framed.pixels[(y + 8) * 272 + x + 8]) << x << "," << y;
    }
  }

  // The computed colours stand one for one in place of the table's.
  const Frame computed = CoreFrame(kExample, 300, {{"zantorwin_palette", "computed"}});
  ASSERT_EQ(computed.pixels.size(), framed.pixels.size());
  std::map<uint32_t, uint32_t> mapping;
  for (size_t i = 0; i < framed.pixels.size(); ++i) {
    const auto [at, added] = mapping.emplace(framed.pixels[i], computed.pixels[i]);
    ASSERT_EQ(at->second, computed.pixels[i]) << "pixel " << i;
  }
  // Black stays black; every other colour is a new one.
  ASSERT_GE(mapping.size(), 3u);
  for (const auto& [table, chip] : mapping) {
    if (table == 0x000000) {
      EXPECT_EQ(chip, 0x000000u);
    } else {
      EXPECT_NE(chip, table) << std::hex << table;
    }
  }

  // Changed while running: the new geometry is announced and the next frame has it.
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(10);
  EXPECT_FALSE(front.geometry.has_value());
  front.SetOption("zantorwin_border", "disabled");
  front.Run(1);
  ASSERT_TRUE(front.geometry.has_value());
  EXPECT_EQ(front.geometry->base_width, 256u);
  EXPECT_EQ(front.geometry->base_height, 192u);
  EXPECT_EQ(front.frame.width, 256u);
  retro_system_av_info av{};
  front.api.getSystemAvInfo(&av);
  EXPECT_EQ(av.geometry.base_width, 256u);
}

// Each period's samples as the emulated time reaches them: 48,000 a second of 3,579,545 Hz
// cycles, about 800 a period, both channels alike. The demo cartridge sounds a tone while
// its left fire button is held.
TEST(LibretroCore, AudioFollowsTheEmulatedTime) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(std::string(ZW_BIN_DIR) + "/demo.rom")) << front.log;
  front.Run(60);
  const size_t quietEnd = front.audio.size();
  front.Press(0, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_B);
  front.Run(240);
  ASSERT_EQ(front.audioPerRun.size(), 300u);
  size_t total = 0;
  // The first period ends at the chip's first frame flag, 57,271 cycles after the reset.
  EXPECT_GE(front.audioPerRun[0], 767u);
  EXPECT_LE(front.audioPerRun[0], 769u);
  for (size_t i = 1; i < front.audioPerRun.size(); ++i) {
    EXPECT_GE(front.audioPerRun[i], 800u) << i;
    EXPECT_LE(front.audioPerRun[i], 802u) << i;
  }
  for (const size_t frames : front.audioPerRun) total += frames;
  EXPECT_EQ(front.audio.size(), 2 * total);
  // The frames' cycles exactly, the overshoot of a frame's last instruction being the next
  // one's: at most one sample more, where the last instruction ends past the boundary.
  const uint64_t cycles = 57271 + uint64_t{299} * 59736;
  EXPECT_GE(total, cycles * 48000 / 3579545);
  EXPECT_LE(total, cycles * 48000 / 3579545 + 1);
  for (size_t i = 0; i < front.audio.size(); i += 2) {
    ASSERT_EQ(front.audio[i], front.audio[i + 1]) << "frame " << i / 2;
  }
  const auto loud = [&](size_t from, size_t to) {
    return std::any_of(front.audio.begin() + from, front.audio.begin() + to,
                       [](int16_t s) { return s != 0; });
  };
  EXPECT_FALSE(loud(0, quietEnd));
  EXPECT_TRUE(loud(quietEnd, front.audio.size()));
}

TEST(LibretroCore, RefusesWhatIsNoCartridge) {
  const struct {
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {{0x00, 0x0B, 0x11, 0x22}, "It has no cartridge header: it starts with 00 0B, not AA 55"},
      {{}, "The image is empty"},
      {{0xAA}, "It has no cartridge header: it is 1 byte long"},
  };
  for (const auto& c : cases) {
    TestFrontEnd front;
    EXPECT_FALSE(front.Load(c.bytes, "/games/odd.rom")) << c.reason;
    EXPECT_NE(front.log.find("odd.rom is not a valid ColecoVision cartridge ROM image."),
              std::string::npos)
        << front.log;
    EXPECT_NE(front.log.find(c.reason), std::string::npos) << front.log;
    // Nothing runs and nothing is exposed after a refusal.
    front.api.run();
    EXPECT_EQ(front.framesShown, 0);
    EXPECT_EQ(front.api.getMemoryData(RETRO_MEMORY_SYSTEM_RAM), nullptr);
  }
  TestFrontEnd front;
  EXPECT_FALSE(front.api.loadGame(nullptr));
  EXPECT_NE(front.log.find("none was given"), std::string::npos) << front.log;
}

// The controller program shows what each controller holds. A RetroPad input held from
// period 60 shows at period 120 what the headless runner shows for the same controller
// input scripted at frame 60. ('*' and '#' are left out: their codes are being changed.)
TEST(LibretroCore, PadAndKeyboardInputReachTheControllers) {
  struct Input {
    unsigned port, device, id;
    int16_t value;
    unsigned index;
  };
  constexpr unsigned kPad = RETRO_DEVICE_JOYPAD;
  constexpr unsigned kKeys = RETRO_DEVICE_KEYBOARD;
  constexpr unsigned kStick = RETRO_DEVICE_ANALOG;
  const struct {
    std::vector<Input> inputs;
    const char* script;
    std::map<std::string, std::string> options;
  } cases[] = {
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_B, 1, 0}}, "60 0 fire-left down\n", {}},
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_A, 1, 0}}, "60 0 fire-right down\n", {}},
      // Both at once, as the console reads them.
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_A, 1, 0}, {0, kPad, RETRO_DEVICE_ID_JOYPAD_B, 1, 0}},
       "60 0 fire-left down\n60 0 fire-right down\n",
       {}},
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_UP, 1, 0}}, "60 0 up down\n", {}},
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_X, 1, 0}}, "60 0 keypad-1 down\n", {}},
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_L, 1, 0}}, "60 0 keypad-4 down\n", {}},
      {{{1, kPad, RETRO_DEVICE_ID_JOYPAD_RIGHT, 1, 0}}, "60 1 right down\n", {}},
      {{{1, kPad, RETRO_DEVICE_ID_JOYPAD_L3, 1, 0}}, "60 1 keypad-8 down\n", {}},
      {{{0, kStick, RETRO_DEVICE_ID_ANALOG_X, -30000, RETRO_DEVICE_INDEX_ANALOG_LEFT}},
       "60 0 left down\n",
       {}},
      {{{0, kKeys, RETROK_5, 1, 0}}, "60 0 keypad-5 down\n", {}},
      {{{0, kKeys, RETROK_KP9, 1, 0}}, "60 1 keypad-9 down\n", {}},
      // A key on another button through its option; two keys held read as the keypad's
      // matrix has them (1 and 2 as 7).
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_X, 1, 0}, {0, kPad, RETRO_DEVICE_ID_JOYPAD_Y, 1, 0}},
       "60 0 keypad-1 down\n60 0 keypad-2 down\n",
       {{"zantorwin_pad_y", "2"}}},
      {{{0, kPad, RETRO_DEVICE_ID_JOYPAD_X, 1, 0}}, "", {{"zantorwin_pad_x", "none"}}},
  };
  const RgbFrame idle = HeadlessFrame(kControllerRom, 120);
  for (const auto& c : cases) {
    TestFrontEnd front;
    for (const auto& [key, value] : c.options) front.SetOption(key, value);
    ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
    front.Run(60);
    for (const Input& input : c.inputs) {
      front.Press(input.port, input.device, input.id, input.value, input.index);
    }
    front.Run(60);
    const RgbFrame expected = HeadlessFrame(kControllerRom, 120, c.script);
    EXPECT_EQ(DifferingPixels(front.frame, expected), 0u) << c.script;
    if (*c.script != '\0') {
      EXPECT_NE(expected.rgb, idle.rgb) << c.script;
    }
  }
}

TEST(LibretroCore, BootRomFromTheSystemDirectory) {
  const std::vector<uint8_t> open = ReadBytes(kBootRom);
  ASSERT_EQ(open.size(), 0x2000u);
  const Frame expected = CoreFrame(kExample, 120);
  // A boot ROM that only halts: the cartridge never starts.
  const std::vector<uint8_t> halting(0x2000, 0x76);
  const struct {
    const char* name;
    std::vector<uint8_t> image;
    const char* logged;
    bool sameAsOpen;
  } cases[] = {
      {"COLECO.ROM", open, "Boot ROM: DIR/COLECO.ROM", true},
      {"coleco.rom", open, "Boot ROM: DIR/coleco.rom", true},
      {"COLECO.ROM", halting, "Boot ROM: DIR/COLECO.ROM", false},
      {"COLECO.ROM", {}, "DIR/COLECO.ROM cannot be used: the file is empty; the built-in", true},
      // Any size but the console's 8 KB: a shorter one would run padded with 0xFF.
      {"COLECO.ROM", std::vector<uint8_t>(open.begin(), open.begin() + 0x1000),
       "The boot ROM DIR/COLECO.ROM cannot be used: it is 4096 bytes long, not the 8192 of "
       "the console's boot ROM; the built-in open boot ROM runs instead.",
       true},
      {"coleco.rom", std::vector<uint8_t>(0x4000, 0x76),
       "DIR/coleco.rom cannot be used: it is 16384 bytes long, more than the 8192", true},
      {"other.rom", halting, "Boot ROM: the built-in open boot ROM", true},
  };
  for (const auto& c : cases) {
    TempDir system("zw-libretro-system");
    system.Write(c.name, c.image);
    TestFrontEnd front;
    front.systemDirectory = system.path.string();
    ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
    front.Run(120);
    std::string logged = c.logged;
    if (const size_t at = logged.find("DIR"); at != std::string::npos) {
      logged.replace(at, 3, system.path.string());
    }
    EXPECT_NE(front.log.find(logged), std::string::npos) << front.log;
    EXPECT_EQ(front.frame.pixels == expected.pixels, c.sameAsOpen) << c.name << " " << logged;
  }
}

TEST(LibretroCore, ResetStartsTheCartridgeAgain) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
  front.Run(120);
  const Frame before = front.frame;
  front.Press(0, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_B);
  front.Run(30);
  ASSERT_NE(front.frame.pixels, before.pixels);
  front.ReleaseAll();
  front.api.reset();
  front.Run(120);
  EXPECT_EQ(front.frame.pixels, before.pixels);
}

// A damaged state, or one of another cartridge, is refused with the reason in the log and
// the run goes on untouched; a buffer too small for the state is not written.
TEST(LibretroCore, RefusedStatesLeaveTheRunUntouched) {
  std::vector<uint8_t> foreign;
  {
    // One front end at a time.
    TestFrontEnd other;
    ASSERT_TRUE(other.LoadFile(kControllerRom)) << other.log;
    other.Run(10);
    foreign.resize(other.api.serializeSize());
    ASSERT_TRUE(other.api.serialize(foreign.data(), foreign.size()));
  }

  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(100);
  const size_t size = front.api.serializeSize();
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> small(size - 1, 0xA5);
  EXPECT_FALSE(front.api.serialize(small.data(), small.size()));
  EXPECT_EQ(small, std::vector<uint8_t>(size - 1, 0xA5));
  std::vector<uint8_t> damaged(size);
  ASSERT_TRUE(front.api.serialize(damaged.data(), damaged.size()));
  damaged[size / 2] ^= 0x08;
  EXPECT_FALSE(front.api.unserialize(damaged.data(), damaged.size()));
  EXPECT_NE(front.log.find("The state cannot be loaded: it is damaged: its checksum does not "
                           "match its contents."),
            std::string::npos)
      << front.log;
  EXPECT_FALSE(front.api.unserialize(foreign.data(), foreign.size()));
  EXPECT_NE(front.log.find("it was saved with another cartridge"), std::string::npos) << front.log;
  front.Run(200);
  EXPECT_EQ(DifferingPixels(front.frame, HeadlessFrame(kExample, 300)), 0u);
}

TEST(LibretroCore, SaveStateRoundTripGivesIdenticalFramesAndAudio) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
  front.Press(0, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_RIGHT);
  front.Run(100);
  const size_t size = front.api.serializeSize();
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> state(size);
  ASSERT_TRUE(front.api.serialize(state.data(), state.size()));
  const size_t mark = front.audio.size();
  front.Run(100);
  const Frame straight = front.frame;
  const std::vector<int16_t> straightAudio(front.audio.begin() + mark, front.audio.end());
  // Also from a buffer larger than the state, its tail zero.
  for (const size_t tail : {size_t{0}, size_t{4096}}) {
    SCOPED_TRACE(tail);
    std::vector<uint8_t> buffer = state;
    buffer.resize(size + tail, 0);
    ASSERT_TRUE(front.api.unserialize(buffer.data(), buffer.size())) << front.log;
    const size_t again = front.audio.size();
    front.Run(100);
    EXPECT_EQ(front.frame.pixels, straight.pixels);
    EXPECT_EQ(std::vector<int16_t>(front.audio.begin() + again, front.audio.end()), straightAudio);
  }
}

// States travel between players: a sound clock no running core reaches is refused with the
// run untouched, and the clock of an earlier version (outside the checksum) is dropped, the
// sound going on at its pace.
TEST(LibretroCore, StatesCannotStallTheSound) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(100);
  std::vector<uint8_t> state(front.api.serializeSize());
  ASSERT_TRUE(front.api.serialize(state.data(), state.size()));
  // The sound owed sits behind the session part's tag, length and rate.
  constexpr size_t kPendingAt = kStateHeaderSize + 12;
  const uint64_t second = uint64_t{48000} * ConsoleMachine::kCpuClock;
  const struct {
    const char* name;
    uint64_t pending;
  } crafted[] = {{"1,000 seconds owed", 1000 * second},
                 {"2^40 cycles owed", (uint64_t{1} << 40) * 48000},
                 {"everything owed", ~uint64_t{0}}};
  for (const auto& c : crafted) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = state;
    Put(bytes, kPendingAt, c.pending, 8);
    Reseal(bytes, ImageEnd(bytes));
    front.log.clear();
    EXPECT_FALSE(front.api.unserialize(bytes.data(), bytes.size()));
    EXPECT_NE(front.log.find("The state cannot be loaded: its contents do not fit this machine: "
                             "the session's state: the sound not yet handed out"),
              std::string::npos)
        << front.log;
    // Unchanged: the same state again, but for the time of saving and the checksum.
    std::vector<uint8_t> now(front.api.serializeSize());
    ASSERT_TRUE(front.api.serialize(now.data(), now.size()));
    EXPECT_TRUE(
        std::equal(now.begin() + kStateHeaderSize, now.end(), state.begin() + kStateHeaderSize));
  }

  // Earlier versions' states: whatever their clock says, the next period has its 800
  // samples; zeros may follow, as in a front end's larger buffer.
  for (const auto& [cycles, samples] :
       {std::pair{uint64_t{1} << 40, uint64_t{0}}, std::pair{uint64_t{0}, uint64_t{1} << 60},
        std::pair{(uint64_t{1} << 40) + 1000 * uint64_t{ConsoleMachine::kCpuClock},
                  uint64_t{1} << 40}}) {
    SCOPED_TRACE(cycles);
    std::vector<uint8_t> old = Format1State(state, cycles, samples);
    old.resize(old.size() + 100, 0);
    ASSERT_TRUE(front.api.unserialize(old.data(), old.size())) << front.log;
    front.Run(3);
    for (size_t i = front.audioPerRun.size() - 3; i < front.audioPerRun.size(); ++i) {
      EXPECT_GE(front.audioPerRun[i], 799u);
      EXPECT_LE(front.audioPerRun[i], 801u);
    }
  }
  // Anything else behind the old clock is damage.
  std::vector<uint8_t> old = Format1State(state, 0, 0);
  old.push_back(1);
  EXPECT_FALSE(front.api.unserialize(old.data(), old.size()));
}

// The core runs 60 periods a second: a state left far into a longer period (the runner's
// at --nmi-frequency 1) is refused with the reason, not run as one second-long frame.
TEST(LibretroCore, RefusesAStateOfALongerPeriod) {
  TempDir dir("zw-libretro-states");
  std::map<uint32_t, std::vector<uint8_t>> states;
  for (const uint32_t frequency : {1u, 60u}) {
    HeadlessOptions options;
    options.cartridge = kExample;
    options.bios = kBootRom;
    options.frames = 2;
    options.nmiFrequency = frequency;
    const std::string path = dir / ("at-" + std::to_string(frequency) + ".state");
    options.saveStates = {{1, path}};
    HeadlessRunner runner(options);
    ASSERT_EQ(runner.Run(), kExitOk) << runner.Error();
    states[frequency] = ReadBytes(path);
  }
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(10);
  EXPECT_FALSE(front.api.unserialize(states[1].data(), states[1].size()));
  EXPECT_NE(front.log.find("the scheduler's state: the NMI period left ("), std::string::npos)
      << front.log;
  EXPECT_NE(front.log.find("is longer than the periods this machine runs (59736 cycles)"),
            std::string::npos)
      << front.log;
  // The runner's state of the core's own frequency runs here.
  ASSERT_TRUE(front.api.unserialize(states[60].data(), states[60].size())) << front.log;
  front.Run(1);
  EXPECT_LE(front.audioPerRun.back(), 801u);
}

TEST(LibretroCore, LogsTheFirstInvalidInstruction) {
  // A boot ROM that loops over an invalid sequence: ED 70, then JR back to it.
  std::vector<uint8_t> looping(0x2000, 0x00);
  const uint8_t code[] = {0xED, 0x70, 0x18, 0xFC};
  std::copy(std::begin(code), std::end(code), looping.begin());
  TempDir system("zw-libretro-system");
  system.Write("COLECO.ROM", looping);
  TestFrontEnd front;
  front.systemDirectory = system.path.string();
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(3);
  const std::string line = "The program executed an invalid instruction at 0000 (70).";
  const size_t first = front.log.find(line);
  ASSERT_NE(first, std::string::npos) << front.log;
  EXPECT_EQ(front.log.find(line, first + 1), std::string::npos) << "logged once";
}

// The PAL console: the front end's frame rate follows it, and pvcollib_palntsc, which reads
// the boot ROM's frame-rate byte, says which console it runs on.
TEST(LibretroCore, ConsoleOptionRunsThePalConsole) {
  const std::string palntsc = std::string(ZW_TESTDATA_DIR) + "/roms/pvcollib_palntsc.rom";
  const Frame ntsc = CoreFrame(palntsc, 120);
  TestFrontEnd front;
  front.SetOption("zantorwin_region", "pal");
  ASSERT_TRUE(front.LoadFile(palntsc)) << front.log;
  retro_system_av_info av{};
  front.api.getSystemAvInfo(&av);
  EXPECT_DOUBLE_EQ(av.timing.fps, 3546895.0 / 71364.0);
  front.Run(120);
  // "NTSC CONSOLE" and "PAL CONSOLE" are different pictures in the same place.
  EXPECT_NE(front.frame.pixels, ntsc.pixels);
  EXPECT_GE(Colors(front.frame).size(), 2u);
}
