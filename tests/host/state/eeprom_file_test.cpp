// SPDX-License-Identifier: MIT
// The Activision board's EEPROM on the disk: where it is kept, its bytes loaded as they are
// (their size naming the part of the board the rules chose), what is refused, and the
// atomic write that makes the directory, replaces the file whole and leaves nothing beside
// it.
#include "host/state/eeprom_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge/cartridge_boards.h"
#include "tests/support/temp_dir.h"

namespace {

std::unique_ptr<CartridgeBoard> Board(const char* name = nullptr) {
  std::vector<uint8_t> image(0x10000, 0x20);
  image[0] = 0x55;
  image[1] = 0xAA;
  const auto length = static_cast<uint32_t>(image.size());
  CartridgeBoardChoice choice = name != nullptr ? MakeCartridgeBoard(image.data(), length, name)
                                                : MakeCartridgeBoard(image.data(), length);
  EXPECT_NE(choice.board, nullptr) << choice.problem;
  return std::move(choice.board);
}

TEST(EepromFile, KeptPerCartridgeUnderTheDataDirectory) {
  TempDir dir;
  CartridgeDigest digest{};
  digest[0] = 0xAB;
  digest[31] = 0x01;
  const ScopedEnv data("XDG_DATA_HOME", dir.path.string());
  EXPECT_EQ(EepromFilePath(digest),
            dir.path.string() + "/zantorwin/saves/ab" + std::string(60, '0') + "01.eeprom");
  const ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
  const ScopedEnv noHome("HOME", "/nonexistent-home");
  EXPECT_EQ(EepromFilePath(digest).rfind("/nonexistent-home/.local/share/zantorwin/saves/", 0), 0u);
}

TEST(EepromFile, RoundTripThroughTheFileAsTheBytesAre) {
  TempDir dir;
  const std::string path = dir / "saves/cartridge.eeprom";
  std::unique_ptr<CartridgeBoard> board = Board();
  std::string problem;
  EXPECT_EQ(LoadEepromFile(*board, path, &problem), EepromFileLoad::Missing);
  SerialEeprom& eeprom = *board->GetEeprom();
  std::vector<uint8_t> bytes(eeprom.GetSize());
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(eeprom.SetBytes(bytes.data(), eeprom.GetSize()));
  ASSERT_TRUE(StoreEepromFile(eeprom, path, &problem)) << problem;
  EXPECT_EQ(ReadFile(path), std::string(bytes.begin(), bytes.end()));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "saves").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  std::unique_ptr<CartridgeBoard> again = Board();
  EXPECT_EQ(LoadEepromFile(*again, path, &problem), EepromFileLoad::Loaded) << problem;
  EXPECT_EQ(
      std::vector<uint8_t>(again->GetEeprom()->GetBytes(), again->GetEeprom()->GetBytes() + 32768),
      bytes);
  EXPECT_FALSE(again->GetEeprom()->IsChanged());

  // Written again: replaced whole, nothing left beside it.
  const std::vector<uint8_t> erased(32768, 0xFF);
  ASSERT_TRUE(StoreEepromFile(erased.data(), erased.size(), path, &problem)) << problem;
  EXPECT_EQ(ReadFile(path), std::string(32768, '\xFF'));
  EXPECT_EQ(Entries(dir / "saves"), std::vector<std::string>{"cartridge.eeprom"});
}

// A 256-byte file is a 24C02's: the board the rules chose takes that part; a board named
// with its part keeps it.
TEST(EepromFile, ASmallFileIsA24C02s) {
  TempDir dir;
  const std::string small = dir.Write("small.eeprom", std::vector<uint8_t>(256, 0x42));
  std::unique_ptr<CartridgeBoard> board = Board();
  std::string problem;
  EXPECT_EQ(LoadEepromFile(*board, small, &problem), EepromFileLoad::Loaded) << problem;
  EXPECT_STREQ(board->GetName(), "activision-24c02");
  EXPECT_EQ(board->GetEeprom()->GetBytes()[255], 0x42);

  std::unique_ptr<CartridgeBoard> named = Board("activision-24c256");
  EXPECT_EQ(LoadEepromFile(*named, small, &problem), EepromFileLoad::Refused);
  EXPECT_EQ(problem, "it is 256 bytes long, where the cartridge's 24C256 holds 32768 bytes");
}

TEST(EepromFile, RefusesWhatCannotBeTheEepromsAndLeavesIt) {
  TempDir dir;
  std::filesystem::create_directory(dir / "directory");
  const std::string odd = dir.Write("odd.eeprom", std::vector<uint8_t>(1000, 0x00));
  const std::string empty = dir.Write("empty.eeprom", std::vector<uint8_t>{});
  const std::string huge = dir.Write("huge.eeprom", std::vector<uint8_t>(40000, 0x00));
  const struct {
    std::string path;
    const char* problem;
  } cases[] = {
      {dir / "directory", "it is a directory"},
      {odd, "it is 1000 bytes long: a 24C256 holds 32768 bytes, a 24C02 256"},
      {empty, "the file is empty"},
      {huge, "more than the 32768"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CartridgeBoard> board = Board();
    std::string problem;
    EXPECT_EQ(LoadEepromFile(*board, c.path, &problem), EepromFileLoad::Refused) << c.path;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(board->GetEeprom()->GetBytes()[0], 0xFF) << "the EEPROM starts erased";
  }
  EXPECT_EQ(ReadFile(odd), std::string(1000, '\0'));

  std::unique_ptr<CartridgeBoard> none = Board("activision-none");
  std::string problem;
  EXPECT_EQ(LoadEepromFile(*none, odd, &problem), EepromFileLoad::Refused);
  EXPECT_EQ(problem, "the cartridge's board has no EEPROM");
  // A write that cannot be made says why and leaves the directory in the way.
  const std::vector<uint8_t> bytes(256, 0);
  EXPECT_FALSE(StoreEepromFile(bytes.data(), bytes.size(), dir / "directory", &problem));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "directory"));
}

}  // namespace
