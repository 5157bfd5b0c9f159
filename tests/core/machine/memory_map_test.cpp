// The console's memory map through the CPU's own accesses: RAM mirrors, ignored ROM writes,
// the empty area, MegaCart banking and the Super Game Module's RAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine/console_machine.h"

namespace {

constexpr uint8_t kBiosByte = 0xB0;

// A MegaCart of `banks` 16 KB banks: bank k holds 0x10 + k everywhere but where the last
// bank starts, which holds the cartridge header.
std::vector<uint8_t> MegaCart(uint32_t banks) {
  std::vector<uint8_t> image(banks * 0x4000);
  for (uint32_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0x10 + i / 0x4000);
  image[image.size() - 0x4000] = 0x55;
  image[image.size() - 0x4000 + 1] = 0xAA;
  return image;
}

class MemoryMap : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(machine.Initialize(), 1);
    const std::vector<uint8_t> bios(0x2000, kBiosByte);
    ASSERT_EQ(machine.LoadBiosData(bios.data(), 0x2000), 0x2000u);
  }
  uint32_t Load(const std::vector<uint8_t>& image) {
    return machine.LoadCartridgeData(image.data(), static_cast<uint32_t>(image.size()));
  }
  uint8_t Read(uint16_t address) { return cpu.ReadMemory(address); }
  void Write(uint16_t address, uint8_t value) { cpu.WriteMemory(address, value); }
  void Out(uint8_t port, uint8_t value) { cpu.OutputPort(port, value); }
  // The bank at 0xC000, seen without selecting (past the last bank's header).
  int Shown() { return machine.GetMemoryMap().Peek(0xC002) - 0x10; }

  ConsoleMachine machine;
  Z80Cpu& cpu = machine.GetCpu();
};

TEST_F(MemoryMap, RamMirrorsRomAndEmptyArea) {
  std::vector<uint8_t> cartridge(0x100, 0xCA);
  cartridge[0] = 0xAA;
  cartridge[1] = 0x55;
  ASSERT_EQ(Load(cartridge), 0x100u);
  const struct {
    uint16_t write;
    uint8_t value;
    std::vector<uint16_t> reads;
    uint8_t expected;
  } cases[] = {
      // The 1 KB of RAM at 0x6000 shows on every 1 KB up to 0x7FFF.
      {0x6000, 0x12, {0x6000, 0x6400, 0x6C00, 0x7C00}, 0x12},
      {0x7FFF, 0x34, {0x63FF, 0x6BFF, 0x7FFF}, 0x34},
      // Nothing at 0x2000-0x5FFF: reads 0x00, writes go nowhere.
      {0x2000, 0x56, {0x2000, 0x3FFF, 0x5FFF}, 0x00},
      // Boot ROM and cartridge keep their bytes.
      {0x0000, 0x78, {0x0000, 0x1FFF}, kBiosByte},
      {0x8002, 0x9A, {0x8002, 0x80FF}, 0xCA},
      // The cartridge area past a short image reads 0xFF.
      {0x8100, 0xBC, {0x8100, 0xC000, 0xFFFF}, 0xFF},
  };
  for (const auto& c : cases) {
    Write(c.write, c.value);
    for (const uint16_t at : c.reads) EXPECT_EQ(Read(at), c.expected) << std::hex << at;
  }
  EXPECT_EQ(Read(0x8000), 0xAA);
}

TEST_F(MemoryMap, NoImagesReadFF) {
  ConsoleMachine bare;
  ASSERT_EQ(bare.Initialize(), 1);
  for (const uint16_t at : {0x0000, 0x1FFF, 0x8000, 0xFFFF}) {
    EXPECT_EQ(bare.GetCpu().ReadMemory(at), 0xFF) << std::hex << at;
  }
  EXPECT_EQ(bare.GetCartridgeType(), CartridgeType::None);
  // A boot ROM shorter than 8 KB: the rest of its area reads 0xFF.
  const uint8_t one = 0x3E;
  ASSERT_EQ(bare.LoadBiosData(&one, 1), 1u);
  EXPECT_EQ(bare.GetCpu().ReadMemory(0x0000), 0x3E);
  EXPECT_EQ(bare.GetCpu().ReadMemory(0x0001), 0xFF);
}

TEST_F(MemoryMap, MegaCartSelectsOnAnyAccessToTheLastSixtyFourBytes) {
  ASSERT_EQ(Load(MegaCart(8)), 0x20000u);
  EXPECT_EQ(machine.GetCartridgeType(), CartridgeType::MegaCart);
  EXPECT_EQ(machine.GetCartridgeBanks(), 8u);
  // The last bank is fixed at 0x8000; bank 0 at 0xC000 after loading.
  EXPECT_EQ(Read(0x8000), 0x55);
  EXPECT_EQ(Read(0xBFFF), 0x17);
  EXPECT_EQ(Shown(), 0);
  const struct {
    bool write;
    uint16_t address;
    int bank;  // shown at 0xC000 afterwards
  } cases[] = {
      {false, 0xFFC1, 1}, {false, 0xFFFF, 7}, {false, 0xFFF8, 0}, {false, 0xFFC9, 1},
      {false, 0xFFEE, 6}, {true, 0xFFF2, 2},  {true, 0xFFC0, 0},  {false, 0xFFBF, 0},
      {true, 0xFC00, 0},  {false, 0xC000, 0}, {false, 0xFFFD, 5}, {false, 0xFFBF, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    if (c.write) {
      Write(c.address, 0x00);
    } else {
      // The selecting read already returns the new bank's byte.
      EXPECT_EQ(Read(c.address), 0x10 + c.bank);
    }
    EXPECT_EQ(Shown(), c.bank);
    EXPECT_EQ(Read(0xFBFF), 0x10 + c.bank);
    EXPECT_EQ(Read(0x8000), 0x55);
  }
  // Peeking does not select.
  EXPECT_EQ(machine.GetMemoryMap().Peek(0xFFC1), 0x15);
  EXPECT_EQ(Shown(), 5);
  machine.Reset();
  EXPECT_EQ(Shown(), 0);
}

// A program's own instructions select as the reads above do.
TEST_F(MemoryMap, SelectByInstructionFetchesTheNewBanksByte) {
  ASSERT_EQ(Load(MegaCart(4)), 0x10000u);
  // LD A,(FFFEh); LD (7000h),A; LD A,(C000h); LD (7001h),A; JR $
  const std::vector<uint8_t> bios = {0x3A, 0xFE, 0xFF, 0x32, 0x00, 0x70, 0x3A,
                                     0x00, 0xC0, 0x32, 0x01, 0x70, 0x18, 0xFE};
  ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);
  machine.Reset();
  machine.Run(200);
  EXPECT_EQ(Read(0x7000), 0x12);
  EXPECT_EQ(Read(0x7001), 0x12);
}

TEST_F(MemoryMap, MegaCartBankCountsAndPadding) {
  const struct {
    uint32_t imageBanks;
    uint32_t banks;
    uint16_t select;
    uint8_t shown;  // at 0xC002 after the select
  } cases[] = {
      {3, 4, 0xFFC2, 0x12},    // the image's last bank, selected as well as fixed
      {3, 4, 0xFFC3, 0xFF},    // padding
      {4, 4, 0xFFFF, 0x13},    // 64 KB
      {5, 8, 0xFFC7, 0xFF},    // padded to 8
      {64, 64, 0xFFC0, 0x10},  // 1 MB
      {64, 64, 0xFFFF, 0x4F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.imageBanks << " banks, select " << std::hex << c.select);
    ASSERT_EQ(Load(MegaCart(c.imageBanks)), c.imageBanks * 0x4000);
    EXPECT_EQ(machine.GetCartridgeBanks(), c.banks);
    EXPECT_EQ(Read(0x8002), 0x10 + c.imageBanks - 1);
    Read(c.select);
    EXPECT_EQ(Read(0xC002), c.shown);
  }
}

TEST_F(MemoryMap, ImagesOverThirtyTwoKilobytesMustBeMegaCarts) {
  std::vector<uint8_t> standard(0x8000, 0x00);
  standard[0] = 0x55;
  standard[1] = 0xAA;
  ASSERT_EQ(Load(standard), 0x8000u);
  EXPECT_EQ(machine.GetCartridgeType(), CartridgeType::Standard);
  EXPECT_EQ(machine.GetCartridgeBanks(), 0u);

  std::vector<uint8_t> headerFirst = MegaCart(4);
  headerFirst[0] = 0xAA;
  headerFirst[1] = 0x55;
  std::vector<uint8_t> noHeader = MegaCart(4);
  noHeader[0xC000] = 0x00;
  noHeader[0xC001] = 0x0B;
  std::vector<uint8_t> partBank = MegaCart(4);
  partBank.resize(40000);
  const struct {
    std::vector<uint8_t> image;
    const char* problem;
  } cases[] = {
      {headerFirst,
       "it is 65536 bytes long with a cartridge header at its start: an image over 32768 bytes "
       "must be bank-switched, with its header at the start of its last bank instead"},
      {noHeader,
       "it has no cartridge header: it is 65536 bytes long and has 10 10 at its start and 00 0B "
       "at the start of its last 16384 bytes (offset C000), not AA 55 or 55 AA"},
      {partBank,
       "it has no cartridge header: it is 40000 bytes long, over 32768 bytes but no whole "
       "number of 16384-byte banks"},
      {std::vector<uint8_t>(0x104000, 0x00),
       "it is 1064960 bytes long, more than the 1048576 such an image can have"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.image), 0u) << c.problem;
    EXPECT_EQ(machine.GetLoadProblem(), c.problem);
    EXPECT_EQ(machine.GetCartridgeType(), CartridgeType::Standard);
    EXPECT_EQ(Read(0x8000), 0x55);
  }
}

TEST_F(MemoryMap, ModuleUpperRamHidesTheConsoleRamAndGivesItBack) {
  EXPECT_TRUE(machine.IsSuperGameModulePresent());
  Write(0x6000, 0x11);
  Out(0x53, 0x01);
  EXPECT_EQ(Read(0x6000), 0xFF);
  EXPECT_EQ(machine.GetMemoryMap().GetRam()[0], 0x11);
  const struct {
    uint16_t address;
    uint8_t value;
  } writes[] = {{0x2000, 0x22}, {0x5FFF, 0x33}, {0x6000, 0x44}, {0x6400, 0x55}, {0x7FFF, 0x66}};
  for (const auto& w : writes) Write(w.address, w.value);
  for (const auto& w : writes) EXPECT_EQ(Read(w.address), w.value) << std::hex << w.address;
  EXPECT_EQ(machine.GetMemoryMap().GetRam()[0], 0x11);

  Out(0x53, 0x00);
  for (const uint16_t at : {0x6000, 0x6400, 0x7C00}) EXPECT_EQ(Read(at), 0x11) << std::hex << at;
  EXPECT_EQ(Read(0x2000), 0x00);
  // Other bits of the port do not matter; the module's RAM kept its bytes.
  Out(0x53, 0xFF);
  EXPECT_EQ(Read(0x6400), 0x55);
  Out(0x53, 0xFE);
  EXPECT_EQ(Read(0x6400), 0x11);
}

TEST_F(MemoryMap, ModuleLowerRamReplacesTheBootRomOnItsOwn) {
  Out(0x7F, 0x0D);
  EXPECT_TRUE(machine.GetMemoryMap().IsLowerRamOn());
  EXPECT_EQ(Read(0x0000), 0xFF);
  Write(0x0000, 0x77);
  Write(0x1FFF, 0x88);
  EXPECT_EQ(Read(0x0000), 0x77);
  EXPECT_EQ(Read(0x1FFF), 0x88);
  EXPECT_EQ(Read(0x2000), 0x00);  // the upper RAM stays off
  Out(0x7F, 0x0F);
  EXPECT_EQ(Read(0x0000), kBiosByte);
  Out(0x7F, 0x0D);
  EXPECT_EQ(Read(0x0000), 0x77);

  // Reset: both off, the module's RAM refilled.
  Out(0x53, 0x01);
  machine.Reset();
  EXPECT_FALSE(machine.GetMemoryMap().IsLowerRamOn());
  EXPECT_FALSE(machine.GetMemoryMap().IsUpperRamOn());
  EXPECT_EQ(Read(0x0000), kBiosByte);
  Out(0x7F, 0x0D);
  EXPECT_EQ(Read(0x0000), 0xFF);
}

TEST_F(MemoryMap, WithoutTheModuleItsPortsDoNothing) {
  machine.SetSuperGameModule(false);
  // Taken at the next reset only.
  Out(0x53, 0x01);
  EXPECT_TRUE(machine.GetMemoryMap().IsUpperRamOn());
  machine.Reset();
  EXPECT_FALSE(machine.IsSuperGameModulePresent());
  Write(0x6000, 0x11);
  Out(0x53, 0x01);
  Out(0x7F, 0x0D);
  Write(0x2000, 0x22);
  EXPECT_EQ(Read(0x2000), 0x00);
  EXPECT_EQ(Read(0x6000), 0x11);
  EXPECT_EQ(Read(0x6400), 0x11);
  EXPECT_EQ(Read(0x0000), kBiosByte);

  machine.SetSuperGameModule(true);
  machine.Reset();
  Out(0x53, 0x01);
  Write(0x2000, 0x22);
  EXPECT_EQ(Read(0x2000), 0x22);
}

// Set before Initialize, the setting holds from power-on.
TEST(MemoryMapPowerOn, ModuleSettingBeforeInitialize) {
  ConsoleMachine machine;
  machine.SetSuperGameModule(false);
  ASSERT_EQ(machine.Initialize(), 1);
  EXPECT_FALSE(machine.IsSuperGameModulePresent());
  machine.GetCpu().OutputPort(0x53, 0x01);
  EXPECT_EQ(machine.GetCpu().ReadMemory(0x2000), 0x00);
}

}  // namespace
