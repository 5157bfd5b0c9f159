// SPDX-License-Identifier: MIT
// The core's RAM as achievements and cheats reach it. The memory map is read as rcheevos'
// rc_libretro reads it (the first descriptor whose select bits match an address, the
// disconnected bits taken out) at the regions of its ColecoVision map (consoleinfo.c):
// the console's RAM at 0x6000 (1 KB), the Super Game Module's lower RAM at 0x10000 (8 KB)
// and its upper RAM at 0x12000 (24 KB). What each region must hold comes from the headless
// runner on the same cartridge after frame 600, its state loaded into the core (the runner
// stops at the end of a slice, past the frame's boundary, where the core cannot): the 64 KB
// the CPU sees (--ram) where the region is the one mapped in, the memory section of the
// state where the module hides it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/machine/console_memory.h"
#include "core/machine/state_image.h"
#include "tests/frontends/libretro/libretro_test_support.h"
#include "tests/frontends/libretro/test_front_end.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kConsoleRamAt = 0x6000;
constexpr size_t kModuleLowerAt = 0x10000;
constexpr size_t kModuleUpperAt = 0x12000;

// `address` with the bits of `disconnect` taken out and the rest closed up.
size_t Reduce(size_t address, size_t disconnect) {
  size_t reduced = 0;
  int to = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if ((disconnect >> bit & 1) != 0) continue;
    reduced |= (address >> bit & 1) << to++;
  }
  return reduced;
}

// The byte behind `address` of the map, or null where no descriptor has one.
const uint8_t* MappedByte(const std::vector<retro_memory_descriptor>& map, size_t address) {
  for (const retro_memory_descriptor& d : map) {
    size_t offset = 0;
    if (d.select == 0) {
      if (address < d.start || address >= d.start + d.len) continue;
      offset = address - d.start;
    } else {
      if (((d.start ^ address) & d.select) != 0) continue;
      offset = Reduce(address - d.start, d.disconnect);
      if (offset >= d.len) continue;
    }
    return static_cast<const uint8_t*>(d.ptr) + d.offset + offset;
  }
  return nullptr;
}

// `size` bytes of the map from `start`; a byte no descriptor has fails the test.
std::vector<uint8_t> MappedRegion(const std::vector<retro_memory_descriptor>& map, size_t start,
                                  size_t size) {
  std::vector<uint8_t> bytes;
  for (size_t address = start; address < start + size; ++address) {
    const uint8_t* byte = MappedByte(map, address);
    if (byte == nullptr) {
      ADD_FAILURE() << "nothing mapped at " << std::hex << address;
      return {};
    }
    bytes.push_back(*byte);
  }
  return bytes;
}

// Every RAM (the console's, the module's lower, its upper) as a state image's memory section
// holds them: after the section's three switches and the board's bank.
std::vector<uint8_t> RamsOfState(const std::vector<uint8_t>& state) {
  size_t at = kStateHeaderSize;
  while (at + 8 <= state.size()) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{state[at + 4 + i]} << (8 * i);
    if (std::memcmp(&state[at], "MEM ", 4) == 0) {
      const auto rams = state.begin() + static_cast<std::ptrdiff_t>(at + 8 + 3 + 4);
      return {rams, rams + ConsoleMemory::kAllRamSize};
    }
    at += 8 + length;
  }
  ADD_FAILURE() << "the state has no memory section";
  return {};
}

struct RunnerMemory {
  std::vector<uint8_t> cpuView;  // --ram
  std::vector<uint8_t> state;
  std::vector<uint8_t> rams;  // from its state
};

RunnerMemory RunnerAt(const std::string& rom, uint32_t frames) {
  TempDir dir("zw-libretro-ram");
  HeadlessOptions options;
  options.cartridge = rom;
  options.bios = kBootRom;
  options.frames = frames;
  options.ram = dir / "ram.bin";
  options.saveStates = {{frames, dir / "at.state"}};
  HeadlessRunner runner(options);
  EXPECT_EQ(runner.Run(), kExitOk) << runner.Error();
  const std::vector<uint8_t> state = ReadBytes(dir / "at.state");
  return {ReadBytes(dir / "ram.bin"), state, RamsOfState(state)};
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t size) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

}  // namespace

TEST(LibretroMemory, MapHasRcheevosColecoVisionRegions) {
  const struct {
    std::string rom;
    bool moduleRamOn;  // its upper RAM is switched in over the console's by frame 600
  } cases[] = {
      {kExample, false},
      {kRomDir + "cvbasic_viboritas_sgm.rom", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rom);
    const RunnerMemory runner = RunnerAt(c.rom, 600);
    TestFrontEnd front;
    ASSERT_TRUE(front.LoadFile(c.rom)) << front.log;
    ASSERT_TRUE(front.api.unserialize(runner.state.data(), runner.state.size())) << front.log;
    ASSERT_EQ(runner.cpuView.size(), 0x10000u);
    ASSERT_EQ(runner.rams.size(), ConsoleMemory::kAllRamSize);

    const std::vector<uint8_t> consoleRam =
        MappedRegion(front.memoryMap, kConsoleRamAt, ConsoleMemory::kRamSize);
    const std::vector<uint8_t> lowerRam =
        MappedRegion(front.memoryMap, kModuleLowerAt, ConsoleMemory::kModuleLowerSize);
    const std::vector<uint8_t> upperRam =
        MappedRegion(front.memoryMap, kModuleUpperAt, ConsoleMemory::kModuleUpperSize);
    EXPECT_EQ(consoleRam, Slice(runner.rams, 0, ConsoleMemory::kRamSize));
    EXPECT_EQ(lowerRam,
              Slice(runner.rams, ConsoleMemory::kModuleLowerAt, ConsoleMemory::kModuleLowerSize));
    EXPECT_EQ(upperRam,
              Slice(runner.rams, ConsoleMemory::kModuleUpperAt, ConsoleMemory::kModuleUpperSize));
    // What the CPU sees: the module's upper RAM at 0x2000-0x7FFF once switched in, hiding
    // the console's, which otherwise answers every 1 KB of 0x6000-0x7FFF.
    const std::vector<uint8_t> seenAt6000 = Slice(runner.cpuView, 0x6000, ConsoleMemory::kRamSize);
    if (c.moduleRamOn) {
      EXPECT_EQ(upperRam, Slice(runner.cpuView, 0x2000, ConsoleMemory::kModuleUpperSize));
      EXPECT_NE(consoleRam, seenAt6000);
    } else {
      EXPECT_EQ(consoleRam, seenAt6000);
      EXPECT_EQ(MappedRegion(front.memoryMap, 0x7C00, ConsoleMemory::kRamSize), consoleRam);
    }
    // The program's RAM changed while it ran: the regions are not just the reset's 0xFF.
    const std::vector<uint8_t>& used = c.moduleRamOn ? upperRam : consoleRam;
    EXPECT_TRUE(std::any_of(used.begin(), used.end(), [](uint8_t b) { return b != 0xFF; }));

    // Without the map, rcheevos takes the system RAM as its own addresses 0x0000-0x83FF:
    // the same three, one after the other.
    auto* ram = static_cast<uint8_t*>(front.api.getMemoryData(RETRO_MEMORY_SYSTEM_RAM));
    ASSERT_NE(ram, nullptr);
    ASSERT_EQ(front.api.getMemorySize(RETRO_MEMORY_SYSTEM_RAM), ConsoleMemory::kAllRamSize);
    EXPECT_EQ(std::vector<uint8_t>(ram, ram + ConsoleMemory::kAllRamSize), runner.rams);
    EXPECT_EQ(front.api.getMemoryData(RETRO_MEMORY_SAVE_RAM), nullptr);
  }
}

// The map as RetroArch checks it when the core sets it: each descriptor's start inside its
// select bits, and no address of a region answered by two descriptors.
TEST(LibretroMemory, MapDescriptorsDecodeApart) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  ASSERT_FALSE(front.memoryMap.empty());
  for (const retro_memory_descriptor& d : front.memoryMap) {
    EXPECT_NE(d.flags & RETRO_MEMDESC_SYSTEM_RAM, 0u);
    EXPECT_EQ(d.start & ~d.select, 0u) << std::hex << d.start;
    EXPECT_EQ(d.len & (d.len - 1), 0u) << "a power of two: " << std::hex << d.len;
  }
  for (const size_t address :
       {size_t{0x6000}, size_t{0x63FF}, size_t{0x7FFF}, size_t{0x10000}, size_t{0x11FFF},
        size_t{0x12000}, size_t{0x16000}, size_t{0x17FFF}}) {
    int answering = 0;
    for (const retro_memory_descriptor& d : front.memoryMap) {
      if (((d.start ^ address) & d.select) == 0 && Reduce(address - d.start, d.disconnect) < d.len)
        ++answering;
    }
    EXPECT_EQ(answering, 1) << std::hex << address;
  }
  EXPECT_EQ(MappedByte(front.memoryMap, 0x8000), nullptr);
  EXPECT_EQ(MappedByte(front.memoryMap, 0x18000), nullptr);
}

// The probe cartridge copies 0x7000 to 0x7002 whenever it is not 0, counts the copies in
// 0x7003 and clears 0x7000: a cheat on 0x7000 is seen once in every frame it is applied.
TEST(LibretroMemory, CheatsWriteRamBeforeEveryFrame) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(ZW_CHEAT_PROBE_ROM)) << front.log;
  front.Run(5);
  auto* ram = static_cast<uint8_t*>(front.api.getMemoryData(RETRO_MEMORY_SYSTEM_RAM));
  ASSERT_NE(ram, nullptr);
  EXPECT_EQ(ram[3], 0);

  front.api.cheatSet(0, true, "7000:42+7010:9a");
  front.api.cheatSet(3, true, " 7011 : 5 ");
  front.Run(4);
  EXPECT_EQ(ram[2], 0x42);
  EXPECT_EQ(ram[3], 4) << "once a frame";
  EXPECT_EQ(ram[0x10], 0x9A);
  EXPECT_EQ(ram[0x11], 0x05);
  // The same address in the RAM's mirror at 0x7400 is the same byte.
  front.api.cheatSet(0, true, "7400:17");
  front.Run(1);
  EXPECT_EQ(ram[2], 0x17);
  EXPECT_EQ(ram[3], 5);

  // Disabled: the program's own value stays.
  front.api.cheatSet(0, false, "7400:17");
  ram[0x11] = 0x66;
  front.Run(2);
  EXPECT_EQ(ram[3], 5);
  EXPECT_EQ(ram[0x11], 0x05) << "cheat 3 still holds";
  front.api.cheatReset();
  ram[0x11] = 0x66;
  front.Run(2);
  EXPECT_EQ(ram[0x11], 0x66);
  EXPECT_EQ(front.log.find("Cheat"), std::string::npos) << front.log;
}

TEST(LibretroMemory, MalformedCheatsAreRefusedInTheLog) {
  const struct {
    const char* code;
    const char* reason;
  } cases[] = {
      {"", "it has no code"},
      {"7000", "\"7000\" is not ADDRESS:VALUE in hexadecimal (such as 7000:FF)"},
      {"7000:FF+", "\"\" is not ADDRESS:VALUE"},
      {"70000:01", "\"70000:01\" is not ADDRESS:VALUE"},
      {"7000:100", "\"7000:100\" is not ADDRESS:VALUE"},
      {"zz:01", "\"zz:01\" is not ADDRESS:VALUE"},
      {"7000:-1", "\"7000:-1\" is not ADDRESS:VALUE"},
      {"8000:01", "its address 8000 is the cartridge's: RAM cheats take 0000-7FFF"},
      {"7000:01+FFFF:00", "its address FFFF is the cartridge's"},
  };
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(ZW_CHEAT_PROBE_ROM)) << front.log;
  auto* ram = static_cast<uint8_t*>(front.api.getMemoryData(RETRO_MEMORY_SYSTEM_RAM));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    front.log.clear();
    front.api.cheatSet(7, true, c.code);
    EXPECT_NE(front.log.find(std::string("Cheat 7 (\"") + c.code + "\") cannot be used: "),
              std::string::npos)
        << front.log;
    EXPECT_NE(front.log.find(c.reason), std::string::npos) << front.log;
    front.Run(1);
    EXPECT_EQ(ram[3], 0) << "nothing of it applied";
  }
  // A refused code replaces what its index held; a null code is refused the same way.
  front.api.cheatSet(7, true, "7000:01");
  front.api.cheatSet(7, true, nullptr);
  front.Run(1);
  EXPECT_EQ(ram[3], 0);
  // Before a game is loaded there is nothing to cheat on.
  front.api.unloadGame();
  front.loaded = false;
  front.api.cheatSet(0, true, "7000:01");
  front.api.cheatReset();
}
