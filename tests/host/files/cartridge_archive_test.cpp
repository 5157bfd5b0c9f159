// SPDX-License-Identifier: MIT
// Cartridge images in zip archives: one image, two, none; damaged archives and images; the
// bounds on the archive's size, its entry count and an image's size, each refused with its
// clause before anything large is read or inflated.
#include "host/files/cartridge_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/machine/console_machine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_file.h"

namespace {

constexpr uint32_t kMax = ConsoleMachine::kMaxCartridgeLength;

std::string Cartridge(char fill, size_t size = 0x2000) {
  std::string bytes(size, fill);
  bytes[0] = char(0x55);
  bytes[1] = char(0xAA);
  return bytes;
}

std::string Bytes(const ImageData& image) {
  return image.data ? std::string(reinterpret_cast<const char*>(image.data.get()), image.length)
                    : std::string();
}

class CartridgeArchive : public testing::Test {
 protected:
  std::string Zip(const std::string& name, const std::vector<ZipEntry>& entries) {
    const std::string path = dir / name;
    EXPECT_TRUE(WriteZip(path, entries));
    return path;
  }
  TempDir dir{"zw-archive"};
};

TEST_F(CartridgeArchive, OneImageIsReadWithOrWithoutItsName) {
  const std::string game = Cartridge('a');
  const std::string path =
      Zip("game.zip",
          {{"docs/", ""}, {"readme.txt", "not a cartridge"}, {"docs/Game (1983).ROM", game}});
  EXPECT_TRUE(IsZipArchivePath(path));
  const ArchiveImages listing = ListArchiveImages(path);
  EXPECT_EQ(listing.problem, "");
  EXPECT_EQ(listing.names, std::vector<std::string>{"docs/Game (1983).ROM"});
  EXPECT_EQ(Bytes(ReadCartridgeImage(path, "", kMax)), game);
  EXPECT_EQ(Bytes(ReadCartridgeImage(path, "docs/Game (1983).ROM", kMax)), game);
}

// Known by its signature whatever its name; a cartridge is no archive.
TEST_F(CartridgeArchive, AnArchiveIsKnownByItsNameOrItsFirstBytes) {
  const std::string game = Cartridge('b');
  const std::string misnamed = Zip("game.rom", {{"game.col", game, false}});
  const std::string plain = dir.Write("plain.rom", game);
  EXPECT_TRUE(IsZipArchivePath(misnamed));
  EXPECT_FALSE(IsZipArchivePath(plain));
  EXPECT_TRUE(IsZipArchivePath(dir / "missing.ZIP"));
  EXPECT_EQ(Bytes(ReadCartridgeImage(misnamed, "", kMax)), game);
  EXPECT_EQ(Bytes(ReadCartridgeImage(plain, "", kMax)), game);
  EXPECT_EQ(ReadCartridgeImage(plain, "game.rom", kMax).problem,
            "it is not a zip archive, so it holds no image named game.rom");
  EXPECT_EQ(ReadCartridgeImage(dir / "missing.ZIP", "", kMax).problem, "the file does not exist");
}

TEST_F(CartridgeArchive, TwoImagesAreListedAndOneMustBeNamed) {
  const std::string first = Cartridge('1'), second = Cartridge('2', 0x4000);
  const std::string path = Zip("two.zip", {{"first.rom", first}, {"second.bin", second}});
  const ArchiveImages listing = ListArchiveImages(path);
  EXPECT_EQ(listing.names, (std::vector<std::string>{"first.rom", "second.bin"}));
  EXPECT_EQ(Bytes(ReadArchiveImage(path, "first.rom", kMax)), first);
  EXPECT_EQ(Bytes(ReadArchiveImage(path, "second.bin", kMax)), second);
  const ImageData unnamed = ReadArchiveImage(path, "", kMax);
  EXPECT_FALSE(unnamed.data);
  EXPECT_EQ(unnamed.problem,
            "the archive holds 2 cartridge images, first.rom and second.bin, and none was chosen");
  EXPECT_EQ(ReadArchiveImage(path, "third.rom", kMax).problem,
            "the archive holds no cartridge image named third.rom");
}

TEST_F(CartridgeArchive, RefusalsSayWhy) {
  const std::string game = Cartridge('c');
  const std::string good = Zip("good.zip", {{"game.rom", game, false}});
  const std::string bytes = ReadFile(good);
  // The stored image's bytes changed: the archive opens, the image fails its checksum.
  std::string flipped = bytes;
  flipped[flipped.find(game) + 0x100] ^= 0x01;
  // Cut in half: no central directory.
  const std::string cut = bytes.substr(0, bytes.size() / 2);
  const struct {
    const char* name;
    std::string path;
    std::string problem;
  } cases[] = {
      {"checksum", dir.Write("flipped.zip", flipped), "its image game.rom is damaged: CRC error"},
      {"cut short", dir.Write("cut.zip", cut),
       "it is not a zip archive that can be read: Not a zip archive"},
      {"not an archive", dir.Write("text.zip", "PK but nothing more"),
       "it is not a zip archive that can be read: Not a zip archive"},
      {"empty file", dir.Write("empty.zip", ""), "the file is empty"},
      {"no image", Zip("docs.zip", {{"readme.txt", "words"}, {"game/", ""}}),
       "the archive holds no cartridge image (.rom, .col or .bin)"},
      {"empty image", Zip("hollow.zip", {{"hollow.rom", ""}}), "its image hollow.rom is empty"},
      {"directory", (std::filesystem::create_directory(dir / "folder.zip"), dir / "folder.zip"),
       "it is a directory, not a regular file"},
  };
  for (const auto& c : cases) {
    const ImageData image = ReadCartridgeImage(c.path, "", kMax);
    EXPECT_FALSE(image.data) << c.name;
    EXPECT_EQ(image.problem, c.problem) << c.name;
  }
}

// An image larger than a cartridge is refused from its stated size, before it is inflated
// (2 MB of zeros deflate to a few KB); an archive file over the limit before it is read
// (a sparse file); an archive with too many entries before any is looked at.
TEST_F(CartridgeArchive, TooBigIsRefusedBeforeReading) {
  const std::string bomb = Zip("bomb.zip", {{"bomb.rom", std::string(2u << 20, '\0')}});
  ASSERT_LT(std::filesystem::file_size(bomb), 64u << 10);
  EXPECT_EQ(ReadCartridgeImage(bomb, "", kMax).problem,
            "its image bomb.rom is 2097152 bytes long, more than the 1048576 such an image can "
            "have");

  const std::string huge = dir / "huge.zip";
  WriteFile(huge, "PK\x03\x04");
  std::filesystem::resize_file(huge, uint64_t{kMaxArchiveBytes} + 1);
  EXPECT_EQ(ReadCartridgeImage(huge, "", kMax).problem,
            TooLongClause(uint64_t{kMaxArchiveBytes} + 1, kMaxArchiveBytes));

  std::vector<ZipEntry> many;
  for (uint64_t i = 0; i <= kMaxArchiveEntries; ++i)
    many.push_back({std::to_string(i) + ".txt", "x"});
  const std::string crowded = Zip("crowded.zip", many);
  const ArchiveImages listing = ListArchiveImages(crowded);
  EXPECT_EQ(listing.problem,
            "the archive has 1025 entries, more than the 1024 a cartridge archive may have");
  EXPECT_TRUE(listing.names.empty());
  many.pop_back();
  EXPECT_EQ(ListArchiveImages(Zip("full.zip", many)).problem, "") << "1024 entries are taken";
}

// A crafted entry name reaches a message without its control characters.
TEST_F(CartridgeArchive, NamesInMessagesAreShownWithoutControlCharacters) {
  const std::string path = Zip("odd.zip", {{"a\nb.rom", ""}});
  EXPECT_EQ(ReadCartridgeImage(path, "", kMax).problem, "its image a?b.rom is empty");
}

}  // namespace
