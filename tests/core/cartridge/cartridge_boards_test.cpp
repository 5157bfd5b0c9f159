// SPDX-License-Identifier: MIT
// Which board an image gets, or why none: the rules in the table's order, their clauses
// word for word (the runner and the desktop program print them), the named choice, and the
// ROM each board keeps (the image, then 0xFF; a MegaCart's padding to a power of two).
#include "core/cartridge/cartridge_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/cartridge/megacart_board.h"
#include "tests/core/cartridge/cartridge_images.h"

namespace {

using cartridge_images::MegaCart;
using cartridge_images::Standard;

std::vector<uint8_t> With(std::vector<uint8_t> image, size_t at, uint8_t b0, uint8_t b1) {
  image[at] = b0;
  image[at + 1] = b1;
  return image;
}

std::vector<uint8_t> Resized(std::vector<uint8_t> image, size_t size) {
  image.resize(size, 0x10);
  return image;
}

struct ChoiceCase {
  const char* what;
  std::vector<uint8_t> image;
  const char* named;   // the board asked for; null: the rules choose
  const char* board;   // null: refused
  uint32_t banks;      // with a board
  uint32_t fixedBank;  // a MegaCart's
  const char* problem;
};

std::vector<ChoiceCase> Cases() {
  return {
      {"AA 55", Standard(16, 0xAA, 0x55), nullptr, "standard", 0, 0, ""},
      {"55 AA", Standard(16, 0x55, 0xAA), nullptr, "standard", 0, 0, ""},
      {"two bytes", Standard(2), nullptr, "standard", 0, 0, ""},
      {"32 KB", Standard(0x8000), nullptr, "standard", 0, 0, ""},
      {"55 55", Standard(16, 0x55, 0x55), nullptr, nullptr, 0, 0,
       "it has no cartridge header: it starts with 55 55, not AA 55 or 55 AA"},
      {"AA AA", Standard(16, 0xAA, 0xAA), nullptr, nullptr, 0, 0,
       "it has no cartridge header: it starts with AA AA, not AA 55 or 55 AA"},
      {"one byte", Standard(1, 0xAA), nullptr, nullptr, 0, 0,
       "it has no cartridge header: it is 1 byte long"},
      {"empty", {}, nullptr, nullptr, 0, 0, "the image is empty"},
      // Over 32 KB only a MegaCart: header in its last bank, whole banks.
      {"3 banks", MegaCart(3), nullptr, "megacart", 4, 2, ""},
      {"4 banks", MegaCart(4), nullptr, "megacart", 4, 3, ""},
      {"5 banks", MegaCart(5), nullptr, "megacart", 8, 4, ""},
      {"64 banks", MegaCart(64), nullptr, "megacart", 64, 63, ""},
      // Over 32 KB with the header at the start, up to 64 KB: the Activision board, with a
      // 24C256 until the host names another part.
      {"header first, 32769 bytes", Standard(0x8001, 0xAA, 0x55), nullptr, "activision-24c256", 4,
       0, ""},
      {"header first, 4 banks", With(MegaCart(4), 0, 0xAA, 0x55), nullptr, "activision-24c256", 4,
       0, ""},
      {"header first, 65537 bytes", Standard(0x10001), nullptr, nullptr, 0, 0,
       "it is 65537 bytes long with a cartridge header at its start: an image over 32768 bytes "
       "with its header there is an Activision board's, of at most 65536 bytes; a MegaCart has "
       "its header at the start of its last bank instead"},
      {"no header in the last bank", With(MegaCart(4), 0xC000, 0x00, 0x0B), nullptr, nullptr, 0, 0,
       "it has no cartridge header: it is 65536 bytes long and has 10 10 at its start and 00 0B "
       "at the start of its last 16384 bytes (offset C000), not AA 55 or 55 AA"},
      {"part of a bank", Resized(MegaCart(4), 40000), nullptr, nullptr, 0, 0,
       "it has no cartridge header: it is 40000 bytes long, over 32768 bytes but no whole "
       "number of 16384-byte banks"},
      {"65 banks", MegaCart(65), nullptr, nullptr, 0, 0,
       "it is 1064960 bytes long, more than the 1048576 such an image can have"},
      // The named choice: the board's own rule, or why it cannot take the image.
      {"standard by name", Standard(16), "standard", "standard", 0, 0, ""},
      {"megacart by name", MegaCart(4), "megacart", "megacart", 4, 3, ""},
      {"standard image as a megacart", Standard(16), "megacart", nullptr, 0, 0,
       "it is 16 bytes long, less than the 32769 a megacart image has at least"},
      {"megacart image as standard", MegaCart(4), "standard", nullptr, 0, 0,
       "it is 65536 bytes long, more than the 32768 such an image can have"},
      {"no header by name", Standard(16, 0x12, 0x34), "standard", nullptr, 0, 0,
       "it has no cartridge header: it starts with 12 34, not AA 55 or 55 AA"},
      {"header first by name", With(MegaCart(4), 0, 0x55, 0xAA), "megacart", nullptr, 0, 0,
       "it is 65536 bytes long with a cartridge header at its start: an image over 32768 bytes "
       "with its header there is an Activision board's, of at most 65536 bytes; a MegaCart has "
       "its header at the start of its last bank instead"},
      {"empty by name", {}, "megacart", nullptr, 0, 0, "the image is empty"},
      // The Activision board's EEPROMs by name.
      {"activision by name", Standard(0xC000), "activision", "activision-24c256", 4, 0, ""},
      {"24C02 by name", Standard(0xC000), "activision-24c02", "activision-24c02", 4, 0, ""},
      {"24C256 by name", Standard(0x10000), "activision-24c256", "activision-24c256", 4, 0, ""},
      {"no EEPROM by name", Standard(0x8001), "activision-none", "activision-none", 4, 0, ""},
      {"megacart image as activision", MegaCart(4), "activision-24c02", nullptr, 0, 0,
       "it is 65536 bytes long and starts with 10 10, where an Activision board's image has its "
       "cartridge header (AA 55 or 55 AA)"},
      {"too long for activision", With(MegaCart(8), 0, 0x55, 0xAA), "activision", nullptr, 0, 0,
       "it is 131072 bytes long, more than the 65536 such an image can have"},
      {"unknown board", Standard(16), "no-such-board", nullptr, 0, 0,
       "there is no cartridge board called \"no-such-board\" (only standard, megacart, "
       "activision, activision-24c02, activision-24c256, activision-none)"},
  };
}

class BoardChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(BoardChoice, PicksTheBoardOrSaysWhyNone) {
  const ChoiceCase& c = GetParam();
  const auto length = static_cast<uint32_t>(c.image.size());
  const uint8_t* data = c.image.empty() ? nullptr : c.image.data();
  const CartridgeBoardChoice choice = c.named != nullptr ? MakeCartridgeBoard(data, length, c.named)
                                                         : MakeCartridgeBoard(data, length);
  EXPECT_EQ(choice.problem, c.problem);
  if (c.board == nullptr) {
    EXPECT_EQ(choice.board, nullptr);
    return;
  }
  ASSERT_NE(choice.board, nullptr);
  const CartridgeBoard& board = *choice.board;
  EXPECT_STREQ(board.GetName(), c.board);
  EXPECT_EQ(board.GetBanks(), c.banks);
  EXPECT_EQ(board.GetSelectedBank(), 0u);
  EXPECT_EQ(board.GetImageLength(), length);
  // The ROM: the image, then 0xFF up to 32 KB or up to the last bank.
  const uint32_t size = c.banks != 0 ? c.banks * CartridgeBoard::kBankSize : 0x8000;
  const uint8_t* rom = board.GetRom();
  EXPECT_TRUE(std::equal(c.image.begin(), c.image.end(), rom));
  EXPECT_TRUE(std::all_of(rom + length, rom + size, [](uint8_t b) { return b == 0xFF; }));
  if (std::string(c.board) == "megacart") {
    EXPECT_EQ(static_cast<const MegaCartBoard&>(board).GetFixedBank(), c.fixedBank);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, BoardChoice, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                           std::string name = info.param.what;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

// The table names every board once, and the longest image the host reads is what its
// boards take.
TEST(BoardTable, NamesEachKindOnceAndCoversEveryLength) {
  std::vector<std::string> names;
  uint32_t next = 1;
  for (const CartridgeBoardKind& kind : CartridgeBoardKinds()) {
    EXPECT_EQ(std::count(names.begin(), names.end(), kind.name), 0) << kind.name;
    names.push_back(kind.name);
    EXPECT_LE(kind.minLength, next) << kind.name << " leaves lengths to no board";
    next = std::max(next, kind.maxLength + 1);
  }
  EXPECT_EQ(next - 1, kMaxCartridgeImageLength);
}

}  // namespace
