// SPDX-License-Identifier: MIT
// The desktop program's slots on disk: where they go, their dates, their pictures, and a
// load that refuses an empty slot.
#include "frontends/desktop/state_slots.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/frontends/desktop/shell_test_support.h"
#include "tests/support/state_rig.h"

namespace {

class Slots : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.Ok());
    rig.RunFrames(60);
    digest = DigestOfCartridge(machine);
  }

  TemporaryHome home;
  StateRig rig{std::string(ZW_BIN_DIR) + "/demo.rom", false};
  ConsoleMachine& machine = rig.machine;
  CartridgeDigest digest{};
};

TEST_F(Slots, SaveWritesTheStateAndItsPictureUnderTheCartridgesDirectory) {
  const std::string directory =
      (home.path / ".local/share/zantorwin/states" / DigestHex(digest)).string() + "/";
  EXPECT_EQ(StateSlots::Directory(digest), directory);
  EXPECT_FALSE(StateSlots::Read(digest, 3).used);

  const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
  std::string problem;
  ASSERT_TRUE(StateSlots::Save(machine, digest, 3, &problem)) << problem;
  EXPECT_EQ(Entries(directory), (std::vector<std::string>{"slot-3.png", "slot-3.state"}));
  const StateSlots::Info info = StateSlots::Read(digest, 3);
  EXPECT_TRUE(info.used);
  EXPECT_GE(info.saved, before);
  EXPECT_LE(info.saved, QDateTime::currentDateTime().addSecs(2));
  for (const int other : {1, 2, 4, 10}) EXPECT_FALSE(StateSlots::Read(digest, other).used);

  // The picture is the frame of the moment at half size.
  const QImage picture(QString::fromStdString(directory + "slot-3.png"));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(136, 104));
  const QImage expected = StateSlots::Picture(machine.GetVideoProcessor())
                              .scaled(136, 104, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), expected);
  EXPECT_NE(expected.pixel(136 / 2, 20), expected.pixel(0, 0)) << "a picture of something";
}

// A slot's date is the one in its state's header, whatever the file's time says (a copy, a
// backup restored); a format 1 state, which has none, shows the file's time.
TEST_F(Slots, TheDateIsTheStatesOwn) {
  std::string problem;
  ASSERT_TRUE(StateSlots::Save(machine, digest, 2, &problem)) << problem;
  const std::string path = StateSlots::StatePath(digest, 2);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(path, old);
  const QDateTime now = QDateTime::currentDateTime();
  const StateSlots::Info info = StateSlots::Read(digest, 2);
  EXPECT_TRUE(info.used);
  EXPECT_LE(std::abs(info.saved.secsTo(now)), 5) << info.saved.toString().toStdString();

  // A format 1 header: the magic, the version, the rest of its 68 bytes.
  std::string format1 = "ZWSTATE\x1A";
  format1 += std::string("\x01\0\0\0", 4);
  format1.resize(68, '\0');
  WriteFile(path, format1);
  std::filesystem::last_write_time(path, old);
  const QDateTime fileTime = QFileInfo(QString::fromStdString(path)).lastModified();
  EXPECT_LT(fileTime, now.addDays(-300));
  EXPECT_EQ(StateSlots::Read(digest, 2).saved, fileTime);
}

TEST_F(Slots, LoadBringsTheSavedMomentBackAndRefusesAnEmptySlot) {
  std::string problem;
  ASSERT_TRUE(StateSlots::Save(machine, digest, 10, &problem)) << problem;
  const std::vector<uint8_t> saved = machine.SaveState();
  machine.Run(30 * ConsoleMachine::kDefaultPeriodCycles);
  const std::vector<uint8_t> later = machine.SaveState();
  ASSERT_NE(later, saved);

  EXPECT_FALSE(StateSlots::Load(machine, digest, 9, &problem));
  EXPECT_EQ(problem, "the slot is empty");
  EXPECT_FALSE(StateSlots::Save(machine, digest, 11, &problem));
  EXPECT_FALSE(StateSlots::Load(machine, digest, 0, &problem));
  EXPECT_EQ(machine.SaveState(), later);

  ASSERT_TRUE(StateSlots::Load(machine, digest, 10, &problem)) << problem;
  EXPECT_EQ(machine.SaveState(), saved);

  // A damaged slot is refused with the reason, and the machine stays where it is.
  machine.Run(10 * ConsoleMachine::kDefaultPeriodCycles);
  const std::vector<uint8_t> now = machine.SaveState();
  std::string bytes = ReadFile(StateSlots::StatePath(digest, 10));
  bytes[bytes.size() - 9] ^= 0x01;
  WriteFile(StateSlots::StatePath(digest, 10), bytes);
  EXPECT_FALSE(StateSlots::Load(machine, digest, 10, &problem));
  EXPECT_NE(problem.find("checksum"), std::string::npos) << problem;
  EXPECT_EQ(machine.SaveState(), now);
}

}  // namespace
