// SPDX-License-Identifier: MIT
// The serial EEPROM on its two-wire bus, driven bit by bit as a board drives it: writes of
// a byte and of a page (wrapping within it), random, current-address and sequential reads,
// every acknowledge, another chip's address, a stop in the middle of a byte, a start
// instead of a stop, and its state in the middle of a transfer.
#include "core/cartridge/serial_eeprom.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/bus/state_stream.h"
#include "tests/core/cartridge/i2c_master.h"

namespace {

using Part = SerialEeprom::Part;

struct EepromLines {
  SerialEeprom* eeprom;
  void SetClock(bool high) { eeprom->SetClock(high); }
  void SetData(bool high) { eeprom->SetData(high); }
  bool ReadData() const { return eeprom->ReadData(); }
};

using Master = I2cMaster<EepromLines>;

// The word address of `address` as the part takes it: one byte, or two, high first.
std::vector<uint8_t> Address(Part part, uint16_t address) {
  if (part == Part::C24C02) return {static_cast<uint8_t>(address)};
  return {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

std::vector<uint8_t> Counting(size_t count, uint8_t first) {
  std::vector<uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

struct PartCase {
  Part part;
  uint32_t size;
  uint32_t page;
};

class EepromParts : public testing::TestWithParam<PartCase> {
 protected:
  SerialEeprom eeprom{GetParam().part};
  Master bus{EepromLines{&eeprom}};
  Part part = GetParam().part;
};

TEST_P(EepromParts, StartsErasedWithItsSizeAndPage) {
  EXPECT_EQ(eeprom.GetSize(), GetParam().size);
  EXPECT_EQ(eeprom.GetPageSize(), GetParam().page);
  for (uint32_t i = 0; i < eeprom.GetSize(); ++i) ASSERT_EQ(eeprom.GetBytes()[i], 0xFF) << i;
  EXPECT_FALSE(eeprom.IsChanged());
  EXPECT_TRUE(eeprom.ReadData());
}

// A page written whole, every byte acknowledged, then read back in one sequential read.
TEST_P(EepromParts, WritesAPageAndReadsItBackSequentially) {
  const uint32_t page = eeprom.GetPageSize();
  const uint16_t base = static_cast<uint16_t>(eeprom.GetSize() - 2 * page);
  const std::vector<uint8_t> data = Counting(page, 0x40);
  const std::vector<bool> acks = bus.Write(Address(part, base), data);
  EXPECT_EQ(acks, std::vector<bool>(1 + Address(part, base).size() + page, true));
  EXPECT_TRUE(eeprom.IsChanged());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), eeprom.GetBytes() + base));
  EXPECT_EQ(eeprom.GetBytes()[base - 1], 0xFF);
  EXPECT_EQ(eeprom.GetBytes()[base + page], 0xFF);
  EXPECT_EQ(bus.Read(Address(part, base), page), data);
  // The pointer stands after the last byte read: on into the next page.
  EXPECT_EQ(bus.ReadOn(2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST_P(EepromParts, APageWriteWrapsWithinItsPage) {
  const uint32_t page = eeprom.GetPageSize();
  // From two bytes before the page's end, a page and two bytes: the last two land again on
  // the first bytes written.
  const uint16_t start = static_cast<uint16_t>(page - 2);
  const std::vector<uint8_t> data = Counting(page + 2, 1);
  bus.Write(Address(part, start), data);
  const uint8_t* bytes = eeprom.GetBytes();
  EXPECT_EQ(bytes[page - 2], page + 1);
  EXPECT_EQ(bytes[page - 1], page + 2);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[page - 3], page);
  EXPECT_EQ(bytes[page], 0xFF);  // the next page untouched
  // The pointer wrapped with the writes: a current-address read goes on from there.
  EXPECT_EQ(bus.ReadOn(1), std::vector<uint8_t>{3});
}

TEST_P(EepromParts, ASequentialReadWrapsAtTheEndOfTheMemory) {
  bus.Write(Address(part, 0), {0x5A});
  const uint16_t last = static_cast<uint16_t>(eeprom.GetSize() - 1);
  bus.Write(Address(part, last), {0xA5});
  EXPECT_EQ(bus.Read(Address(part, last), 2), (std::vector<uint8_t>{0xA5, 0x5A}));
}

TEST_P(EepromParts, AStopInTheMiddleOfAByteDropsTheWrite) {
  bus.Start();
  ASSERT_TRUE(bus.Send(0xA0));
  for (uint8_t byte : Address(part, 0x10)) ASSERT_TRUE(bus.Send(byte));
  ASSERT_TRUE(bus.Send(0x11));
  bus.SendBits(0x22, 5);
  bus.Stop();
  EXPECT_FALSE(eeprom.IsChanged());
  EXPECT_EQ(eeprom.GetBytes()[0x10], 0xFF);
  // The bus is idle again: the next write goes through.
  bus.Write(Address(part, 0x10), {0x33});
  EXPECT_EQ(eeprom.GetBytes()[0x10], 0x33);
}

TEST_P(EepromParts, AStartInsteadOfAStopDropsTheWrite) {
  bus.Start();
  bus.Send(0xA0);
  for (uint8_t byte : Address(part, 0x20)) bus.Send(byte);
  bus.Send(0x77);
  // A random read of the same address: the byte is not written.
  EXPECT_EQ(bus.ReadOn(1), std::vector<uint8_t>{0xFF});
  EXPECT_EQ(eeprom.GetBytes()[0x20], 0xFF);
}

TEST_P(EepromParts, AnotherChipsAddressIsNotAcknowledged) {
  bus.Start();
  EXPECT_FALSE(bus.Send(0xA2));
  // The rest of the transfer is not the EEPROM's: nothing acknowledged, nothing written.
  EXPECT_FALSE(bus.Send(0x00));
  EXPECT_FALSE(bus.Send(0x99));
  bus.Stop();
  EXPECT_FALSE(eeprom.IsChanged());
  bus.Start();
  EXPECT_FALSE(bus.Send(0x51));
  bus.Stop();
}

TEST_P(EepromParts, AReadTheBoardDoesNotAcknowledgeEnds) {
  bus.Write(Address(part, 0), {0x01, 0x02});
  bus.Start();
  bus.Send(0xA0);
  for (uint8_t byte : Address(part, 0)) bus.Send(byte);
  bus.Start();
  ASSERT_TRUE(bus.Send(0xA1));
  EXPECT_EQ(bus.Receive(false), 0x01);
  // Not acknowledged: the EEPROM lets the line go, which reads high on every clock.
  EXPECT_EQ(bus.Receive(false), 0xFF);
  bus.Stop();
}

TEST_P(EepromParts, ChangedUntilStoredAndBytesReplacedWhole) {
  bus.Write(Address(part, 3), {0xFF});
  EXPECT_FALSE(eeprom.IsChanged()) << "the byte it held already";
  bus.Write(Address(part, 3), {0x00});
  EXPECT_TRUE(eeprom.IsChanged());
  eeprom.MarkStored();
  EXPECT_FALSE(eeprom.IsChanged());

  std::vector<uint8_t> kept(eeprom.GetSize(), 0x42);
  EXPECT_FALSE(eeprom.SetBytes(kept.data(), eeprom.GetSize() - 1));
  EXPECT_EQ(eeprom.GetBytes()[3], 0x00);
  EXPECT_TRUE(eeprom.SetBytes(kept.data(), eeprom.GetSize()));
  EXPECT_FALSE(eeprom.IsChanged());
  EXPECT_EQ(bus.Read(Address(part, 3), 1), std::vector<uint8_t>{0x42});
}

// Saved in the middle of a page write, the transfer goes on in the loaded EEPROM.
TEST_P(EepromParts, ItsStateCarriesATransferInTheMiddle) {
  bus.Write(Address(part, 0x40), {0x10});
  bus.Start();
  bus.Send(0xA0);
  for (uint8_t byte : Address(part, 0x41)) bus.Send(byte);
  bus.Send(0x21);
  StateWriter out;
  eeprom.SaveState(out);
  const std::vector<uint8_t> saved = out.Take();

  SerialEeprom loaded(part);
  StateReader check(saved.data(), saved.size(), false);
  loaded.LoadState(check);
  ASSERT_TRUE(check.Ok() && check.AtEnd()) << check.Problem();
  StateReader apply(saved.data(), saved.size(), true);
  loaded.LoadState(apply);
  EXPECT_TRUE(loaded.IsChanged()) << "its bytes came from the state";
  Master other{EepromLines{&loaded}};
  other.Send(0x22);
  other.Stop();
  EXPECT_EQ(other.Read(Address(part, 0x40), 3), (std::vector<uint8_t>{0x10, 0x21, 0x22}));
  EXPECT_EQ(eeprom.GetBytes()[0x41], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Parts, EepromParts,
                         testing::Values(PartCase{Part::C24C02, 256, 8},
                                         PartCase{Part::C24C256, 32768, 64}),
                         [](const testing::TestParamInfo<PartCase>& info) {
                           return std::string(info.param.part == Part::C24C02 ? "C24C02"
                                                                              : "C24C256");
                         });

TEST(SerialEepromState, RefusesAnotherPartAndImpossibleValues) {
  SerialEeprom small(Part::C24C02);
  StateWriter out;
  small.SaveState(out);
  const std::vector<uint8_t> saved = out.Take();
  const auto refusal = [](SerialEeprom& eeprom, const std::vector<uint8_t>& bytes) {
    StateReader check(bytes.data(), bytes.size(), false);
    eeprom.LoadState(check);
    return check.Problem();
  };
  SerialEeprom large(Part::C24C256);
  EXPECT_NE(refusal(large, saved).find("its EEPROM is 24C02, where this cartridge's is a 24C256"),
            std::string::npos);

  // After the part and its 256 bytes: the lines, the phase, the bit, the shift, the pointer.
  constexpr size_t kLines = 1 + 256;
  for (const auto& [at, value, what] :
       {std::tuple{kLines, 0x40, "cannot be in"}, std::tuple{kLines + 1, 6, "cannot be in"},
        std::tuple{kLines + 2, 9, "cannot be in"},
        std::tuple{kLines + 4, 0x00, "past its 256 bytes"}}) {
    std::vector<uint8_t> bad = saved;
    bad[at] = static_cast<uint8_t>(value);
    if (at == kLines + 4) bad[at + 1] = 0x01;  // address 256
    EXPECT_NE(refusal(small, bad).find(what), std::string::npos) << at;
  }
  std::vector<uint8_t> filled = saved;
  filled[filled.size() - 1] = 0x01;  // a page byte 56 of a page of 8
  EXPECT_NE(refusal(small, filled).find("page holds bytes past its end"), std::string::npos);
}

}  // namespace
