// SPDX-License-Identifier: MIT
// The symbol table, and each label file format read from a fixture (fixtures/README.md):
// z80asm's and SDCC's as the tools wrote them in the build, gasm80's and the plain list as
// checked in; then the refusals.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/debug/symbols.h"
#include "tests/support/temp_dir.h"

namespace {

// An empty text fails with the path. The check is an EXPECT because gtest's fatal assertions need
// a function that returns void.
SymbolFile ParseFixture(const std::string& path) {
  const std::string text = ReadFile(path);
  EXPECT_FALSE(text.empty()) << path;
  return ParseSymbolFile(text);
}

const std::string kMade = ZW_DEBUG_MADE_FIXTURES;
const std::string kCheckedIn = ZW_DEBUG_FIXTURES;

TEST(SymbolTable, SeveralNamesAnAddressOneAddressAName) {
  SymbolTable table;
  EXPECT_TRUE(table.Add(0x8000, "start"));
  EXPECT_TRUE(table.Add(0x8000, "_header"));
  EXPECT_TRUE(table.Add(0x7000, "score"));
  EXPECT_FALSE(table.Add(0x9000, "start"));  // the first definition stays
  EXPECT_FALSE(table.Add(0x9000, ""));
  // NameAt gives the name added first, and NamesAt gives them all in the order of adding.
  EXPECT_EQ(*table.NameAt(0x8000), "start");
  EXPECT_EQ(table.NamesAt(0x8000), (std::vector<std::string>{"start", "_header"}));
  // The refused Adds leave no trace: $9000 has no name, so NameAt returns null, and the count
  // below stays at three.
  EXPECT_EQ(table.NameAt(0x9000), nullptr);
  EXPECT_TRUE(table.NamesAt(0x9000).empty());
  EXPECT_EQ(table.Find("start"), 0x8000);
  EXPECT_EQ(table.All().size(), 3u);
}

TEST(SymbolTable, FindPrefersTheCaseAsWritten) {
  SymbolTable table;
  table.Add(0x8019, "CLS");
  table.Add(0x8100, "Draw");
  table.Add(0x8200, "draw");
  EXPECT_EQ(table.Find("CLS"), 0x8019);
  EXPECT_EQ(table.Find("cls"), 0x8019);  // one name in any case
  EXPECT_EQ(table.Find("draw"), 0x8200);
  EXPECT_EQ(table.Find("Draw"), 0x8100);
  EXPECT_EQ(table.Find("DRAW"), std::nullopt);  // two, and the case does not say which
  EXPECT_EQ(table.Find("missing"), std::nullopt);
}

TEST(SymbolTable, ResolvesTypedAddresses) {
  SymbolTable table;
  table.Add(0x8024, "main");
  table.Add(0x7000, "score");
  // The name is made of hex digits and its address equals their value, so `BAD` comes to $0BAD
  // both as a name and as a number.
  table.Add(0x0BAD, "BAD");
  table.Add(0xFFFE, "top");
  // `score-$10` is $7000 - $10 = $6FF0. `top+4` is $FFFE + 4 = $10002 and wraps to $0002, whereas
  // a typed `$10000` is refused. An offset needs a name before the sign and a number after it, so
  // `+5` and `main+` give nullopt. Digits without a prefix are read as hexadecimal, as `8024` and
  // `beef` show.
  const struct {
    const char* typed;
    std::optional<uint16_t> address;
  } kCases[] = {
      {"$8024", 0x8024},         {"0x8024", 0x8024},      {"0X8024", 0x8024},
      {"8024h", 0x8024},         {"8024", 0x8024},        {" main ", 0x8024},
      {"MAIN", 0x8024},          {"main+3", 0x8027},      {"score-$10", 0x6FF0},
      {"main + 0x10", 0x8034},   {"top+4", 0x0002},       {"BAD", 0x0BAD},
      {"$BAD", 0x0BAD},          {"bad", 0x0BAD},         {"beef", 0xBEEF},
      {"", std::nullopt},        {"$", std::nullopt},     {"$10000", std::nullopt},
      {"nowhere", std::nullopt}, {"main+", std::nullopt}, {"+5", std::nullopt},
      {"main+zz", std::nullopt}, {"-5", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(table.ResolveAddress(c.typed), c.address) << c.typed;
}

TEST(SymbolFiles, Z80asmLabelList) {
  const SymbolFile file = ParseFixture(kMade + "/labels.lbl");
  // An empty `problem` means the file was accepted. A refused file holds no symbols, so going on
  // would only bury the reason under failed lookups.
  ASSERT_EQ(file.problem, "");
  EXPECT_EQ(file.format, SymbolFileFormat::kZ80asmLabels);
  const SymbolTable& table = file.symbols;
  // The count catches a line wrongly taken for a symbol, which lookups of the expected names would
  // miss.
  EXPECT_EQ(table.All().size(), 5u);
  EXPECT_EQ(table.Find("start"), 0x8000);
  EXPECT_EQ(table.Find("loop"), 0x8004);
  EXPECT_EQ(table.Find("Draw_Score"), 0x8009);
  EXPECT_EQ(table.Find("score"), 0x7000);
  EXPECT_EQ(table.Find("lives"), 0x7001);
}

// The .noi and the .map of one link hold the same names; the program's come before the
// linker's area starts at the same address, and the area lengths are left out.
TEST(SymbolFiles, SdccNoiAndMap) {
  const SymbolFile noi = ParseFixture(kMade + "/game.noi");
  const SymbolFile map = ParseFixture(kMade + "/game.map");
  ASSERT_EQ(noi.problem, "");
  ASSERT_EQ(map.problem, "");
  EXPECT_EQ(noi.format, SymbolFileFormat::kSdccNoi);
  EXPECT_EQ(map.format, SymbolFileFormat::kSdccMap);
  for (const SymbolFile* file : {&noi, &map}) {
    const SymbolTable& table = file->symbols;
    const char* format = SymbolFileFormatName(file->format);
    EXPECT_EQ(table.Find("_draw_score"), 0x8048) << format;  // the first code, at --code-loc
    EXPECT_EQ(*table.NameAt(0x8048), "_draw_score") << format;
    EXPECT_EQ(table.Find("s__CODE"), 0x8048) << format;
    EXPECT_EQ(table.Find("_score"), 0x7000) << format;  // the first data, at --data-loc
    EXPECT_EQ(*table.NameAt(0x7000), "_score") << format;
    EXPECT_EQ(table.Find("start"), 0x800C) << format;  // crt0's, after its 12-byte header
    EXPECT_TRUE(table.Find("_main")) << format;
    EXPECT_TRUE(table.Find("_table")) << format;
    // `l__CODE` is the length of an area, so as a symbol it would put a name on an unrelated low
    // address.
    EXPECT_FALSE(table.Find("l__CODE")) << format;
    EXPECT_FALSE(table.Find(".__.ABS.")) << format;
    EXPECT_FALSE(table.Find("_lives")) << format;  // static: not a global
  }
  std::vector<std::pair<std::string, uint16_t>> fromNoi;
  std::vector<std::pair<std::string, uint16_t>> fromMap;
  for (const Symbol& symbol : noi.symbols.All()) fromNoi.emplace_back(symbol.name, symbol.address);
  for (const Symbol& symbol : map.symbols.All()) fromMap.emplace_back(symbol.name, symbol.address);
  // Sorting takes the order of the two files out of the comparison and leaves only the names and
  // their addresses.
  std::sort(fromNoi.begin(), fromNoi.end());
  std::sort(fromMap.begin(), fromMap.end());
  EXPECT_EQ(fromNoi, fromMap);
}

TEST(SymbolFiles, Gasm80Listing) {
  const SymbolFile file = ParseFixture(kCheckedIn + "/game.lst");
  ASSERT_EQ(file.problem, "");
  EXPECT_EQ(file.format, SymbolFileFormat::kGasm80Listing);
  const SymbolTable& table = file.symbols;
  EXPECT_EQ(table.All().size(), 11u);
  EXPECT_EQ(table.Find("WRTVRM"), 0x800C);
  EXPECT_EQ(table.Find("CLS.1"), 0x801C);
  EXPECT_EQ(table.Find("CVBASIC_MUSIC_PLAYER"), 0x0000);  // a name as long as the column
  EXPECT_EQ(table.Find("start"), 0x8027);
  EXPECT_EQ(table.Find("CVB_FRAME"), 0x7010);
  EXPECT_EQ(table.Find("VDP"), 0x00BE);
  // Two names with the value 0 are both kept, in order, so NameAt(0x0000) would give the first.
  EXPECT_EQ(table.NamesAt(0x0000), (std::vector<std::string>{"CVBASIC_MUSIC_PLAYER", "SGM"}));
}

TEST(SymbolFiles, AddressList) {
  const SymbolFile file = ParseFixture(kCheckedIn + "/plain.sym");
  ASSERT_EQ(file.problem, "");
  EXPECT_EQ(file.format, SymbolFileFormat::kAddressList);
  EXPECT_EQ(file.symbols.All().size(), 4u);
  EXPECT_EQ(file.symbols.Find("header"), 0x8000);
  EXPECT_EQ(file.symbols.Find("main_loop"), 0x8024);
  EXPECT_EQ(file.symbols.Find("frame_count"), 0x7000);
  EXPECT_EQ(file.symbols.Find("nmi"), 0x0066);
}

TEST(SymbolFiles, ReadsWindowsLineEndingsAndWideValues) {
  // pvcollib is mostly built on Windows; banked SDCC code has the bank above bit 15.
  const SymbolFile noi = ParseSymbolFile("DEF _main 0x8056\r\nDEF _banked 0x1C010\r\nLOAD x\r\n");
  // The carriage return must not count as part of the value, and the LOAD line is passed over
  // without being an error.
  ASSERT_EQ(noi.problem, "");
  EXPECT_EQ(noi.symbols.Find("_main"), 0x8056);
  // Only the low 16 bits are kept: $1C010 becomes $C010. In an address list a value this wide is
  // refused, as `10000 beyond` shows below.
  EXPECT_EQ(noi.symbols.Find("_banked"), 0xC010);
  const SymbolFile equ =
      ParseSymbolFile("; from another assembler\nINIT EQU 08000h\nRUN: equ 0x8010\n");
  ASSERT_EQ(equ.problem, "");
  // Upper-case EQU, a missing colon and the `08000h` form still count as the same format.
  EXPECT_EQ(equ.format, SymbolFileFormat::kZ80asmLabels);
  EXPECT_EQ(equ.symbols.Find("INIT"), 0x8000);
  EXPECT_EQ(equ.symbols.Find("RUN"), 0x8010);
}

TEST(SymbolFiles, RefusesWithTheReason) {
  const struct {
    // A std::string, so that the first text can be given its length of 19. Built from the bare
    // literal it would end at the NUL, the very byte that case is about.
    std::string text;
    std::string problem;
  } kCases[] = {
      {std::string("DEF _main 0x8056\n\0\1", 19), "it is not text (it holds a NUL byte)"},
      {"", "it is empty"},
      {"\n# only a comment\n  \n", "it is empty"},
      {"\x55\xAA\x12\x34 cartridge bytes", "it is none of the symbol files read here"},
      {"Hello, this is a README.\n", "it is none of the symbol files read here"},
      {"start:\tequ $8000\nloop:\tequ\n",
       "line 2 is not of the form `name: equ $8024` of z80asm label lists"},
      {"DEF _main 0x8056\nDEF _broken\n",
       "line 2 is not of the form `DEF _main 0x8056` of SDCC .noi files"},
      {"DEF l__CODE 0x20\nLOAD game.ihx\n", "it names no address"},
      {"8000 start\n10000 beyond\n",
       "line 2 is not of the form `$8024 name` of ADDRESS NAME lists"},
      {"8000 start\n8010 two names\n",
       "line 2 is not of the form `$8024 name` of ADDRESS NAME lists"},
      {"ASxxxx Linker V03.00 + NoICE + sdld,  page 1.\nHexadecimal  [32-Bits]\n",
       "it names no address"},
      {"8000  00                00001 \tNOP\n\n00000 ERRORS FOUND\n", "its label table is missing"},
      {"00000 ERRORS FOUND\n\nLABEL                VALUE/ADDRESS\n\nSTART 8000 extra\n",
       "line 5 is not of the form `NAME 8024` of gasm80 label tables"},
  };
  for (const auto& c : kCases) {
    const SymbolFile file = ParseSymbolFile(c.text);
    // Only the start of the message is compared, so a case may leave out how it goes on.
    EXPECT_EQ(file.problem.substr(0, c.problem.size()), c.problem) << c.text;
    // A refusal is total: `8000 start` is a good first line, but the bad second one leaves the
    // table empty.
    EXPECT_TRUE(file.symbols.Empty()) << c.text;
  }
}

}  // namespace
