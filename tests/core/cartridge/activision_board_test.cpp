// SPDX-License-Identifier: MIT
// The Activision board through the CPU's own accesses: the fixed first 16 KB, the banks
// selected by writes to 0xFF80-0xFFBF, the area past 0xFF80 that reads 0xFF, the EEPROM on
// its lines there, the part the host's bytes name, and the board's state.
#include "core/cartridge/activision_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cartridge/serial_eeprom.h"
#include "tests/core/cartridge/i2c_master.h"
#include "tests/support/mapped_machine.h"

namespace {

// `banks` 16 KB banks with the header at the start: bank k holds 0x20 + k everywhere but
// the header and each bank's last 128 bytes (under 0xFF80-0xFFFF), which hold 0xE0 + k.
std::vector<uint8_t> Activision(uint32_t banks) {
  std::vector<uint8_t> image(banks * 0x4000);
  for (uint32_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<uint8_t>((i & 0x3FFF) >= 0x3F80 ? 0xE0 + i / 0x4000 : 0x20 + i / 0x4000);
  }
  image[0] = 0x55;
  image[1] = 0xAA;
  return image;
}

// The EEPROM's lines as the board's addresses drive them.
struct BoardLines {
  Z80Cpu* cpu;
  void SetClock(bool high) { cpu->WriteMemory(high ? 0xFFD0 : 0xFFC0, 0); }
  void SetData(bool high) { cpu->WriteMemory(high ? 0xFFF0 : 0xFFE0, 0); }
  bool ReadData() const { return (cpu->ReadMemory(0xFF80) & 1) != 0; }
};

class ActivisionMachine : public MappedMachine {
 protected:
  // The bank at 0xC000, seen without side effects.
  int Shown() { return Peek(0xC002) - 0x20; }
  SerialEeprom* Eeprom() { return machine.GetCartridgeBoard()->GetEeprom(); }

  I2cMaster<BoardLines> bus{BoardLines{&cpu}};
};

TEST_F(ActivisionMachine, BanksShowTheirSignaturesWhereWritesSelectThem) {
  ASSERT_EQ(Load(Activision(4)), 0x10000u);
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "activision-24c256");
  EXPECT_EQ(machine.GetCartridgeBanks(), 4u);
  EXPECT_EQ(Read(0x8000), 0x55);
  EXPECT_EQ(Read(0xBFFF), 0xE0);  // the first 16 KB, fixed
  EXPECT_EQ(Shown(), 0);
  const struct {
    uint16_t address;
    bool write;
    int bank;  // shown at 0xC000 afterwards
  } cases[] = {
      {0xFF90, true, 1}, {0xFFA0, true, 2}, {0xFFB0, true, 3},  {0xFF80, true, 0},
      {0xFF9F, true, 1}, {0xFFBF, true, 3}, {0xFFB0, false, 3}, {0xFF90, false, 3},
      {0xFF7F, true, 3}, {0xFFC0, true, 3}, {0xFFF0, true, 3},  {0xC002, true, 3},
      {0xFFA5, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << (c.write ? " written" : " read"));
    if (c.write) {
      Write(c.address, 0x00);
    } else {
      Read(c.address);
    }
    EXPECT_EQ(Shown(), c.bank);
    EXPECT_EQ(machine.GetCartridgeBoard()->GetSelectedBank(), static_cast<uint32_t>(c.bank));
    EXPECT_EQ(Read(0xC002), 0x20 + c.bank);
    // The last page: the bank up to 0xFF7F, through the handlers; what it holds from
    // 0xFF80 on does not show.
    EXPECT_EQ(Read(0xFC00), 0x20 + c.bank);
    EXPECT_EQ(Read(0xFF7F), 0x20 + c.bank);
    EXPECT_EQ(Read(0xFF81), 0xFF);
    EXPECT_EQ(Read(0x8002), 0x20);
  }
  machine.Reset();
  EXPECT_EQ(Shown(), 0);
}

TEST_F(ActivisionMachine, PastFF80ReadsFFButTheDataLine) {
  ASSERT_EQ(Load(Activision(4)), 0x10000u);
  Write(0xFFB0, 0);
  for (uint32_t address = 0xFF81; address <= 0xFFFF; ++address) {
    ASSERT_EQ(Read(static_cast<uint16_t>(address)), 0xFF) << std::hex << address;
    ASSERT_EQ(Peek(static_cast<uint16_t>(address)), 0xFF) << std::hex << address;
  }
  EXPECT_EQ(Read(0xFF80), 0x01);  // the data line, high while idle
  EXPECT_EQ(Peek(0xFF7F), 0x23);
  // Without an EEPROM the line's address reads 0xFF too.
  const std::vector<uint8_t> image = Activision(4);
  ASSERT_NE(machine.LoadCartridgeData(image.data(), 0x10000, "activision-none"), 0u);
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "activision-none");
  EXPECT_EQ(Read(0xFF80), 0xFF);
  Write(0xFFE0, 0);
  EXPECT_EQ(Read(0xFF80), 0xFF);
}

TEST_F(ActivisionMachine, ShorterImagesArePaddedToFourBanks) {
  ASSERT_EQ(Load(Activision(3)), 0xC000u);
  Write(0xFFA0, 0);
  EXPECT_EQ(Read(0xC002), 0x22);
  Write(0xFFB0, 0);
  EXPECT_EQ(Read(0xC002), 0xFF);
  EXPECT_EQ(Read(0xFF7F), 0xFF);
}

// The EEPROM through the board's addresses: a page written and read back, acknowledged.
TEST_F(ActivisionMachine, TheEepromAnswersOnTheBoardsLines) {
  ASSERT_EQ(Load(Activision(4)), 0x10000u);
  const std::vector<bool> acks = bus.Write({0x12, 0x34}, {0xC0, 0xFF, 0xEE});
  EXPECT_EQ(acks, std::vector<bool>(6, true));
  EXPECT_EQ(bus.Read({0x12, 0x34}, 3), (std::vector<uint8_t>{0xC0, 0xFF, 0xEE}));
  EXPECT_EQ(Eeprom()->GetBytes()[0x1234], 0xC0);
  EXPECT_TRUE(Eeprom()->IsChanged());
  // A reset leaves the bus idle and the memory as it was.
  bus.Start();
  bus.Send(0xA0);
  machine.Reset();
  EXPECT_EQ(Read(0xFF80), 0x01);
  EXPECT_EQ(bus.Read({0x12, 0x35}, 1), std::vector<uint8_t>{0xFF});
}

TEST_F(ActivisionMachine, TheHostsBytesNameThePartOfTheBoardTheRulesChose) {
  ASSERT_EQ(Load(Activision(4)), 0x10000u);
  CartridgeBoard& board = *machine.GetCartridgeBoard();
  std::string problem;
  std::vector<uint8_t> small(256, 0x5A);
  ASSERT_TRUE(board.TakeEepromBytes(small.data(), 256, &problem)) << problem;
  EXPECT_STREQ(board.GetName(), "activision-24c02");
  EXPECT_EQ(bus.Read({0x80}, 1), std::vector<uint8_t>{0x5A});
  std::vector<uint8_t> large(32768, 0xA5);
  ASSERT_TRUE(board.TakeEepromBytes(large.data(), 32768, &problem)) << problem;
  EXPECT_STREQ(board.GetName(), "activision-24c256");
  EXPECT_EQ(bus.Read({0x7F, 0xFF}, 1), std::vector<uint8_t>{0xA5});
  EXPECT_FALSE(board.TakeEepromBytes(large.data(), 1000, &problem));
  EXPECT_EQ(problem, "it is 1000 bytes long: a 24C256 holds 32768 bytes, a 24C02 256");
  EXPECT_STREQ(board.GetName(), "activision-24c256");

  // A part chosen by name keeps it.
  const std::vector<uint8_t> image = Activision(4);
  ASSERT_NE(machine.LoadCartridgeData(image.data(), 0x10000, "activision-24c02"), 0u);
  CartridgeBoard& named = *machine.GetCartridgeBoard();
  EXPECT_FALSE(named.TakeEepromBytes(large.data(), 32768, &problem));
  EXPECT_EQ(problem, "it is 32768 bytes long, where the cartridge's 24C02 holds 256 bytes");
  ASSERT_NE(machine.LoadCartridgeData(image.data(), 0x10000, "activision-none"), 0u);
  EXPECT_FALSE(machine.GetCartridgeBoard()->TakeEepromBytes(small.data(), 256, &problem));
  EXPECT_EQ(problem, "the cartridge's board has no EEPROM");
}

// The bank and the EEPROM (its bytes and the bus) come back with a state; a state of a board
// with another EEPROM is refused, leaving the machine as it was.
TEST_F(ActivisionMachine, TheStateCarriesTheBankAndTheEeprom) {
  ASSERT_EQ(Load(Activision(4)), 0x10000u);
  Write(0xFFA0, 0);
  bus.Write({0x00, 0x07}, {0x77});
  bus.Start();
  bus.Send(0xA0);
  const std::vector<uint8_t> saved = machine.SaveState();

  ConsoleMachine other;
  ASSERT_EQ(other.Initialize(), 1);
  const std::vector<uint8_t> image = Activision(4);
  ASSERT_NE(other.LoadCartridgeData(image.data(), 0x10000), 0u);
  std::string problem;
  ASSERT_TRUE(other.LoadState(saved.data(), saved.size(), &problem)) << problem;
  EXPECT_EQ(other.GetCartridgeBoard()->GetSelectedBank(), 2u);
  EXPECT_EQ(other.GetMemoryMap().Peek(0xC000), 0x22);
  EXPECT_EQ(other.GetCartridgeBoard()->GetEeprom()->GetBytes()[7], 0x77);
  EXPECT_EQ(other.SaveState(), saved);
  // The transfer goes on where it was: the word address, then a byte.
  I2cMaster<BoardLines> otherBus{BoardLines{&other.GetCpu()}};
  EXPECT_TRUE(otherBus.Send(0x00));
  EXPECT_TRUE(otherBus.Send(0x08));
  EXPECT_TRUE(otherBus.Send(0x88));
  otherBus.Stop();
  EXPECT_EQ(other.GetCartridgeBoard()->GetEeprom()->GetBytes()[8], 0x88);

  ASSERT_NE(other.LoadCartridgeData(image.data(), 0x10000, "activision-24c02"), 0u);
  const std::vector<uint8_t> before = other.SaveState();
  EXPECT_FALSE(other.LoadState(saved.data(), saved.size(), &problem));
  EXPECT_EQ(problem, "the memory's state: its EEPROM is 24C256, where this cartridge's is a 24C02");
  EXPECT_EQ(other.SaveState(), before);
  ASSERT_NE(other.LoadCartridgeData(image.data(), 0x10000, "activision-none"), 0u);
  EXPECT_FALSE(other.LoadState(saved.data(), saved.size(), &problem));
  EXPECT_EQ(problem, "the memory's state: its board has an EEPROM, this one has none");
}

}  // namespace
