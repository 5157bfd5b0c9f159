// SPDX-License-Identifier: MIT
// Save, run on, load into a second machine, run the same frames: the pictures, the sound
// and the whole state at the end must be the same, on every shared cartridge, our demo and
// a cartridge of our own that keeps the module's sound chip busy.
// A field the state misses shows here as a difference, in a hash or in the final state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/state_rig.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  std::string cartridge;
  bool module;  // the Super Game Module attached
};

// Every image with the module; the module's programs without it too.
std::vector<Case> Cases() {
  std::vector<std::string> paths;
  const fs::path roms = fs::path(ZW_TESTDATA_DIR) / "roms";
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(roms, ignored)) {
    if (entry.path().extension() == ".rom") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  // Without the shared images the run must not pass on the demo alone.
  if (paths.empty()) paths.push_back((roms / "missing.rom").string());
  paths.insert(paths.begin(), {std::string(ZW_BIN_DIR) + "/demo.rom", ZW_AY_SONG_ROM});
  std::vector<Case> cases;
  for (const std::string& path : paths) {
    cases.push_back({path, true});
    if (path.find("sgm") != std::string::npos) cases.push_back({path, false});
  }
  return cases;
}

struct SavePoint {
  uint32_t frame;  // frames run before the save
  uint32_t then;   // frames run after it, by both machines
};

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, LoadedMachineRunsAsTheUninterruptedOne) {
  for (const SavePoint point : {SavePoint{45, 150}, SavePoint{301, 90}}) {
    SCOPED_TRACE("saved after frame " + std::to_string(point.frame));
    const Case& c = GetParam();
    StateRig original(c.cartridge, true, c.module);
    ASSERT_TRUE(original.Ok()) << c.cartridge << ": " << original.machine.GetLoadProblem();
    original.RunFrames(point.frame);
    const std::vector<uint8_t> saved = original.machine.SaveState();
    ASSERT_FALSE(saved.empty());
    original.ResetHashes();
    original.RunFrames(point.then);

    StateRig loaded(c.cartridge, true, c.module);
    ASSERT_TRUE(loaded.Ok());
    std::string problem;
    ASSERT_TRUE(loaded.machine.LoadState(saved.data(), saved.size(), &problem)) << problem;
    EXPECT_EQ(loaded.machine.SaveState(), saved) << "a field saved is not loaded";
    loaded.frames = point.frame;
    loaded.ResetHashes();
    loaded.RunFrames(point.then);

    EXPECT_EQ(loaded.frameHash, original.frameHash) << "the pictures differ";
    EXPECT_EQ(loaded.audioHash, original.audioHash) << "the sound differs";
    EXPECT_EQ(loaded.samples, original.samples);
    EXPECT_EQ(loaded.machine.SaveState(), original.machine.SaveState())
        << "the machines parted somewhere";
  }
}

// A state saved right after register writes (an envelope restart among them), before the
// cycles after them ran: they come with it.
TEST(RoundTrip, WritesJustMadeComeWithTheState) {
  StateRig original(ZW_AY_SONG_ROM);
  StateRig loaded(ZW_AY_SONG_ROM);
  ASSERT_TRUE(original.Ok() && loaded.Ok());
  original.RunFrames(20);
  Z80Cpu& cpu = original.machine.GetCpu();
  for (const auto& [reg, value] : {std::pair<uint8_t, uint8_t>{9, 0x10},
                                   {11, 0x40},
                                   {12, 0},
                                   {13, 0x0C},
                                   {0, 0x55},
                                   {7, 0x38}}) {
    cpu.OutputPort(0x50, reg);
    cpu.OutputPort(0x51, value);
  }
  const std::vector<uint8_t> saved = original.machine.SaveState();
  std::string problem;
  ASSERT_TRUE(loaded.machine.LoadState(saved.data(), saved.size(), &problem)) << problem;
  EXPECT_EQ(loaded.Render(358000), original.Render(358000));
  EXPECT_EQ(loaded.machine.SaveState(), original.machine.SaveState());
}

INSTANTIATE_TEST_SUITE_P(SharedCartridges, RoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = fs::path(info.param.cartridge).stem().string();
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return info.param.module ? name : name + "_without_module";
                         });

}  // namespace
