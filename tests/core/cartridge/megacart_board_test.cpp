// SPDX-License-Identifier: MIT
// The MegaCart through the CPU's own accesses: the fixed last bank, the selects by reads,
// writes and instructions, the padding banks, bank 0 at load and reset, and a refused image
// leaving the board as it was.
#include <gtest/gtest.h>

#include <vector>

#include "tests/core/cartridge/cartridge_images.h"
#include "tests/support/mapped_machine.h"

namespace {

using cartridge_images::MegaCart;

class MegaCartMachine : public MappedMachine {
 protected:
  // The bank at 0xC000, seen without selecting (past the last bank's header).
  int Shown() { return Peek(0xC002) - 0x10; }
};

TEST_F(MegaCartMachine, SelectsOnAnyAccessToTheLastSixtyFourBytes) {
  ASSERT_EQ(Load(MegaCart(8)), 0x20000u);
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "megacart");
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
    EXPECT_EQ(machine.GetCartridgeBoard()->GetSelectedBank(), static_cast<uint32_t>(c.bank));
    EXPECT_EQ(Read(0xFBFF), 0x10 + c.bank);
    EXPECT_EQ(Read(0x8000), 0x55);
  }
  // Peeking does not select.
  EXPECT_EQ(Peek(0xFFC1), 0x15);
  EXPECT_EQ(Shown(), 5);
  machine.Reset();
  EXPECT_EQ(Shown(), 0);
}

// A program's own instructions select as the reads above do.
TEST_F(MegaCartMachine, SelectByInstructionFetchesTheNewBanksByte) {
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

TEST_F(MegaCartMachine, BankCountsAndPadding) {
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

// A refused image leaves the MegaCart in place, on the bank it had.
TEST_F(MegaCartMachine, RefusedImageLeavesTheBoardAsItWas) {
  ASSERT_EQ(Load(MegaCart(8)), 0x20000u);
  Read(0xFFC3);
  std::vector<uint8_t> noHeader = MegaCart(4);
  noHeader[0xC000] = 0x00;
  EXPECT_EQ(Load(noHeader), 0u);
  EXPECT_NE(machine.GetLoadProblem(), "");
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "megacart");
  EXPECT_EQ(machine.GetCartridgeBanks(), 8u);
  EXPECT_EQ(machine.GetCartridgeLength(), 0x20000u);
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(Read(0xFFFF), 0x17);
  EXPECT_EQ(Shown(), 7);
}

// A new image starts on bank 0 whatever the last one had selected, and a standard one
// takes the select page back from the handler.
TEST_F(MegaCartMachine, ANewImageStartsAfresh) {
  ASSERT_EQ(Load(MegaCart(4)), 0x10000u);
  Read(0xFFC2);
  ASSERT_EQ(Load(MegaCart(8)), 0x20000u);
  EXPECT_EQ(Shown(), 0);
  std::vector<uint8_t> standard(0x8000, 0x42);
  standard[0] = 0x55;
  standard[1] = 0xAA;
  ASSERT_EQ(Load(standard), 0x8000u);
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "standard");
  EXPECT_EQ(machine.GetCartridgeBanks(), 0u);
  EXPECT_EQ(Read(0xFFC1), 0x42);
  EXPECT_EQ(Read(0xC002), 0x42);
}

}  // namespace
