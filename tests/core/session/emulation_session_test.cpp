// SPDX-License-Identifier: MIT
#include "core/session/emulation_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

namespace {

// Images by name: bytes, or the problem a read of that name gives. A name in neither map
// does not exist.
class FakeImages : public ImageSource {
 public:
  bool Exists(const std::string& name) override {
    return files.count(name) != 0 || broken.count(name) != 0;
  }
  ImageData Read(const std::string& name, uint32_t maxLength) override {
    reads.push_back(name);
    ImageData image;
    if (const auto found = files.find(name);
        found != files.end() && found->second.size() <= maxLength) {
      image.length = static_cast<uint32_t>(found->second.size());
      image.data = std::make_unique<uint8_t[]>(image.length);
      std::copy(found->second.begin(), found->second.end(), image.data.get());
    } else if (const auto why = broken.find(name); why != broken.end()) {
      image.problem = why->second;
    } else {
      image.problem = "the file does not exist";
    }
    return image;
  }

  std::map<std::string, std::vector<uint8_t>> files;
  std::map<std::string, std::string> broken;
  std::vector<std::string> reads;
};

// A boot ROM whose first byte tells which one runs; the rest NOPs.
std::vector<uint8_t> BootRom(uint8_t mark) {
  std::vector<uint8_t> rom(0x2000, 0x00);
  rom[0] = mark;
  return rom;
}

// A cartridge of NOPs behind its header, `mark` at 0x8002.
std::vector<uint8_t> Cartridge(uint8_t mark, size_t size = 0x2000) {
  std::vector<uint8_t> rom(size, 0x00);
  rom[0] = 0x55;
  rom[1] = 0xAA;
  rom[2] = mark;
  return rom;
}

class SessionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session.Initialize()); }
  uint8_t Byte(uint16_t address) { return session.Machine().GetMemoryMap().Peek(address); }

  FakeImages images;
  EmulationSession session{&images};
};

TEST_F(SessionTest, TheBootRomIsTheFirstPlaceThatExists) {
  const std::vector<uint8_t> builtIn = BootRom(0xB1);
  struct Case {
    const char* what;
    std::vector<std::string> places;
    bool withBuiltIn;
    bool loaded;
    bool runsBuiltIn;
    std::string path;
    std::string problem;
    uint8_t runs;  // the first byte of the boot ROM that runs afterwards
  };
  const std::vector<Case> cases = {
      {"the first place", {"user", "program"}, false, true, false, "user", "", 0xA1},
      {"a missing place passed over", {"gone", "program"}, false, true, false, "program", "", 0xA2},
      {"a broken file stops the search",
       {"broken", "program"},
       false,
       false,
       false,
       "broken",
       "it is a directory, not a regular file",
       0xFF},
      {"an empty file is refused",
       {"empty", "program"},
       false,
       false,
       false,
       "empty",
       "the file is empty",
       0xFF},
      {"none there", {"gone", "also gone"}, false, false, false, "", "", 0xFF},
      {"none there, the built-in one runs", {"gone"}, true, true, true, "", "", 0xB1},
      {"a broken file, the built-in one runs",
       {"broken", "program"},
       true,
       true,
       true,
       "broken",
       "it is a directory, not a regular file",
       0xB1},
      {"no places at all", {}, true, true, true, "", "", 0xB1},
  };
  images.files["user"] = BootRom(0xA1);
  images.files["program"] = BootRom(0xA2);
  images.broken["broken"] = "it is a directory, not a regular file";
  images.broken["empty"] = "the file is empty";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed search leaves no boot ROM: the area reads 0xFF.
    session.Machine().LoadBiosData(nullptr, 0);
    BootRomSearch search;
    search.places = c.places;
    if (c.withBuiltIn) {
      search.builtIn = builtIn.data();
      search.builtInLength = static_cast<uint32_t>(builtIn.size());
    }
    const BootRomResult result = session.LoadBootRom(search);
    EXPECT_EQ(result.loaded, c.loaded);
    EXPECT_EQ(result.builtIn, c.runsBuiltIn);
    EXPECT_EQ(result.path, c.path);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(Byte(0x0000), c.runs);
  }
}

TEST_F(SessionTest, CartridgesLoadByNameAndARefusalKeepsTheOneRunning) {
  images.files["game.rom"] = Cartridge(0x42);
  images.files["text.rom"] = std::vector<uint8_t>(64, 'A');
  images.broken["fifo"] = "it is not a regular file";
  ASSERT_TRUE(session.LoadCartridgeFile("game.rom"));
  EXPECT_TRUE(session.HasCartridge());
  EXPECT_EQ(Byte(0x8002), 0x42);
  EXPECT_TRUE(session.GetLoadProblem().empty());

  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"text.rom", "it has no cartridge header: it starts with 41 41, not AA 55 or 55 AA"},
      {"fifo", "it is not a regular file"},
      {"nowhere.rom", "the file does not exist"},
  };
  for (const auto& [name, problem] : refusals) {
    EXPECT_FALSE(session.LoadCartridgeFile(name)) << name;
    EXPECT_EQ(session.GetLoadProblem(), problem);
    EXPECT_EQ(Byte(0x8002), 0x42) << name;
  }
  // An image is asked for with the largest a cartridge can be.
  images.reads.clear();
  images.files["big.rom"] = std::vector<uint8_t>(ConsoleMachine::kMaxCartridgeLength + 1, 0);
  EXPECT_FALSE(session.LoadCartridgeFile("big.rom"));
  EXPECT_EQ(images.reads, std::vector<std::string>{"big.rom"});
}

TEST(Session, CartridgesByNameNeedAnImageSource) {
  EmulationSession session(nullptr);
  ASSERT_TRUE(session.Initialize());
  EXPECT_FALSE(session.LoadCartridgeFile("game.rom"));
  EXPECT_FALSE(session.GetLoadProblem().empty());
  const std::vector<uint8_t> cartridge = Cartridge(0x17);
  EXPECT_TRUE(session.LoadCartridgeData(cartridge.data(), static_cast<uint32_t>(cartridge.size())));
}

struct FrameCount {
  int calls = 0;
  uint64_t framesSeen = 0;
  EmulationSession* session = nullptr;
  static void OnFrame(void* context) {
    auto* self = static_cast<FrameCount*>(context);
    ++self->calls;
    self->framesSeen = self->session->GetFrames();
  }
};

TEST_F(SessionTest, RunFrameEndsOnePeriodAndCountsIt) {
  const std::vector<uint8_t> bios = BootRom(0x00);
  session.Machine().LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size()));
  FrameCount count;
  count.session = &session;
  session.SetFrameCallback(&FrameCount::OnFrame, &count);
  for (uint64_t frame = 1; frame <= 5; ++frame) {
    EXPECT_EQ(session.RunFrame(), StopReason::FrameEnded);
    EXPECT_EQ(session.GetFrames(), frame);
    // The session's own count comes first: the front end's callback sees the frame counted.
    EXPECT_EQ(count.framesSeen, frame);
    // The run ends at the boundary: the instruction that crosses it ran into the next
    // period, which is counted from the boundary itself.
    EXPECT_LE(session.Machine().GetCyclesLeft(), ConsoleMachine::kDefaultPeriodCycles - 1);
    EXPECT_GE(session.Machine().GetCyclesLeft(), ConsoleMachine::kDefaultPeriodCycles - 23);
  }
  EXPECT_EQ(count.calls, 5);
  // Slices cross boundaries as the machine's Run does.
  const uint32_t ran = session.Run(2 * ConsoleMachine::kDefaultPeriodCycles);
  EXPECT_GE(ran, 2 * ConsoleMachine::kDefaultPeriodCycles);
  EXPECT_EQ(session.GetFrames(), 7u);
}

TEST(Session, EmulatedTimeSoundFollowsTheCyclesRun) {
  FakeImages images;
  EmulationSession session(&images);
  session.UseEmulatedTimeAudio(48000);
  ASSERT_TRUE(session.Initialize());
  EXPECT_EQ(session.GetAudioRate(), 48000);
  const std::vector<uint8_t> bios = BootRom(0x00);
  session.Machine().LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size()));

  std::vector<int16_t> samples;
  uint64_t cycles = 0;
  // Slices of odd lengths: the samples handed out never drift from the cycles run.
  for (const uint32_t slice : {1u, 74u, 23866u, 35800u, 59666u, 3u, 100000u}) {
    cycles += session.Run(slice);
    session.TakeAudio(samples);
    EXPECT_EQ(samples.size(), cycles * 48000 / ConsoleMachine::kCpuClock) << slice;
  }
  // Nothing ran: nothing more is due.
  EXPECT_EQ(session.TakeAudio(samples), 0u);

  // A state holds the sound's place, between two samples and with the steps still ringing
  // into the next ones: loaded again, the same samples follow, bit for bit.
  session.Machine().GetCpu().OutputPort(0xE0, 0x81);
  session.Machine().GetCpu().OutputPort(0xE0, 0x03);
  session.Machine().GetCpu().OutputPort(0xE0, 0x90);
  session.Run(1000);
  session.TakeAudio(samples);
  const std::vector<uint8_t> state = session.SaveState();
  std::vector<int16_t> straight;
  session.Run(59666);
  session.TakeAudio(straight);
  std::string problem;
  ASSERT_TRUE(session.LoadState(state.data(), state.size(), &problem)) << problem;
  std::vector<int16_t> again;
  session.Run(59666);
  session.TakeAudio(again);
  EXPECT_EQ(again, straight);
  EXPECT_GE(straight.size(), 799u);
  EXPECT_TRUE(std::any_of(straight.begin(), straight.end(), [](int16_t v) { return v != 0; }));
}

TEST(Session, WithoutEmulatedTimeSoundThereIsNone) {
  EmulationSession session(nullptr);
  ASSERT_TRUE(session.Initialize());
  session.Run(100000);
  std::vector<int16_t> samples;
  EXPECT_EQ(session.TakeAudio(samples), 0u);
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(session.GetAudioRate(), 0);
}

TEST(Session, OptionsShapeTheMachine) {
  EmulationSession session(nullptr);
  SessionOptions options;
  options.superGameModule = false;
  options.spriteLimit = true;
  options.nmiFrequency = 50;
  ASSERT_TRUE(session.Initialize(options));
  ConsoleMachine& machine = session.Machine();
  EXPECT_FALSE(machine.IsSuperGameModulePresent());
  EXPECT_TRUE(machine.GetVideoProcessor().HasSpriteLimit());
  EXPECT_EQ(machine.GetNmiFrequency(), 50u);
  EXPECT_EQ(machine.GetCyclesPerPeriod(), ConsoleMachine::kDefaultPeriodCycles);

  options.superGameModule = true;
  options.spriteLimit = false;
  options.speedControl = NmiControlType::Dynamic;
  EXPECT_TRUE(session.SetOptions(options));
  EXPECT_FALSE(machine.GetVideoProcessor().HasSpriteLimit());
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Dynamic);
  // The module comes with the next reset.
  EXPECT_FALSE(machine.IsSuperGameModulePresent());
  session.Reset();
  EXPECT_TRUE(machine.IsSuperGameModulePresent());

  // Timer mode needs the host's timer: refused, the mode stays, the options say what the
  // machine runs, the rest is applied.
  options.speedControl = NmiControlType::Timer;
  options.nmiFrequency = 60;
  options.spriteLimit = true;
  EXPECT_FALSE(session.SetOptions(options));
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Dynamic);
  EXPECT_EQ(session.GetOptions().speedControl, NmiControlType::Dynamic);
  EXPECT_EQ(session.GetOptions().nmiFrequency, machine.GetNmiFrequency());
  EXPECT_TRUE(machine.GetVideoProcessor().HasSpriteLimit());
}

}  // namespace

namespace {

TEST_F(SessionTest, StatesNameTheirCartridgeAndComeBackWhole) {
  const std::vector<uint8_t> bios = BootRom(0x00);
  session.Machine().LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size()));
  images.files["a.rom"] = Cartridge(0x0A);
  images.files["b.rom"] = Cartridge(0x0B);
  ASSERT_TRUE(session.LoadCartridgeFile("a.rom"));
  const CartridgeDigest digestA = session.GetCartridgeDigest();
  EXPECT_EQ(digestA, DigestOfCartridge(session.Machine()));
  session.RunFrame();
  const std::vector<uint8_t> saved = session.SaveState();
  ASSERT_FALSE(saved.empty());
  const std::vector<uint8_t> payload = session.Machine().SaveState();

  session.RunFrame();
  session.RunFrame();
  ASSERT_NE(session.Machine().SaveState(), payload);
  std::string problem;
  ASSERT_TRUE(session.LoadState(saved.data(), saved.size(), &problem)) << problem;
  EXPECT_EQ(session.Machine().SaveState(), payload);

  // Another cartridge: refused, nothing changed.
  ASSERT_TRUE(session.LoadCartridgeFile("b.rom"));
  EXPECT_NE(session.GetCartridgeDigest(), digestA);
  const std::vector<uint8_t> before = session.Machine().SaveState();
  EXPECT_FALSE(session.LoadState(saved.data(), saved.size(), &problem));
  EXPECT_NE(problem.find("another cartridge"), std::string::npos) << problem;
  EXPECT_EQ(session.Machine().SaveState(), before);
  // A refused cartridge leaves the digest of the one that runs.
  const CartridgeDigest digestB = session.GetCartridgeDigest();
  EXPECT_FALSE(session.LoadCartridgeFile("nowhere.rom"));
  EXPECT_EQ(session.GetCartridgeDigest(), digestB);
}

}  // namespace
