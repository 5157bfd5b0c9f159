// SPDX-License-Identifier: MIT
// Sound > Record music in the running program (offscreen): the demo recorded for a while
// into the file the dialog names, played back through our own chips; the menu item checked
// while it records; a file that cannot be written is named in a box with the reason.
#include <QAction>
#include <fstream>
#include <iterator>

#include "tests/frontends/desktop/shell_test_support.h"
#include "tests/support/vgm_player.h"

namespace {

class MusicRecording : public ProgramTest {
 protected:
  MainWindow& StartDemo(const std::string& path) {
    MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/demo.rom"});
    window.OnActivateApp(true);
    window.askMusicPath = [path](MainWindow&) { return path; };
    return window;
  }
  static bool Checked(MainWindow& window) {
    QAction* item = window.FindAction(Command::kRecordMusic);
    window.UpdateMenuItem(item, Command::kRecordMusic);
    return item->isChecked();
  }
};

TEST_F(MusicRecording, TheDemoRecordedPlaysBackThroughOurChips) {
  const std::string path = (home.path / "demo.vgm").string();
  MainWindow& window = StartDemo(path);
  EXPECT_FALSE(Checked(window));
  window.OnCommand(Command::kRecordMusic);
  EXPECT_TRUE(window.RecordingMusic());
  EXPECT_TRUE(Checked(window));
  const uint64_t from = window.FramesRun();
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > from + 60; }));
  window.OnCommand(Command::kRecordMusic);
  EXPECT_FALSE(window.RecordingMusic());
  EXPECT_FALSE(Checked(window));
  const uint64_t frames = window.FramesRun() - from;

  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  const VgmPlayback played = PlayVgm(file, 48'000);
  ASSERT_TRUE(played.problem.empty()) << played.problem;
  EXPECT_TRUE(played.ended);
  // The frames run while recording, give or take the slice the commands came in.
  const double samples = double(frames) * 59'736 * 44'100 / 3'579'545;
  EXPECT_NEAR(double(played.totalSamples), samples, 2 * 735.0);
  // The demo plays its tune on the console's chip: writes past the registers' eleven.
  EXPECT_GT(played.consoleWrites, 11u);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)});
}

TEST_F(MusicRecording, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const std::string path = (home.path / "no-such-directory" / "demo.vgm").string();
  MainWindow& window = StartDemo(path);
  window.OnCommand(Command::kRecordMusic);
  QTest::qWait(100);
  window.OnCommand(Command::kRecordMusic);
  const std::vector<std::string> texts = presenter.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].rfind("The music could not be saved to " + path + ".", 0), 0u) << texts[1];
  EXPECT_GT(texts[1].size(), path.size() + 40) << "the reason follows";
  // The program runs on.
  const uint64_t from = window.FramesRun();
  EXPECT_TRUE(WaitFor([&] { return window.FramesRun() > from + 5; }));
}

TEST_F(MusicRecording, CancellingTheDialogRecordsNothing) {
  MainWindow& window = StartDemo("");
  window.OnCommand(Command::kRecordMusic);
  EXPECT_FALSE(window.RecordingMusic());
}

}  // namespace
