// SPDX-License-Identifier: MIT
// Screenshots in the running program (offscreen): the file's pixels are the runner's
// picture of the same frame, with the border or without; the folder xdg-user-dirs names,
// the file named by cartridge and time, the note; a folder that cannot be made says why.
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>

#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/screenshots.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRightKey = 114;  // xkb code of the cursor key: controller 1's Right

// The pixels whose colours differ; all of them when the sizes do.
int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  }
  return differing;
}

class Screenshot : public ProgramTest {
 protected:
  MainWindow& StartDemo() {
    MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/demo.rom"});
    window.OnActivateApp(true);
    return window;
  }
  // The PNGs in the screenshots' folder.
  static std::vector<fs::path> Files() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Screenshots::Directory(), error)) {
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  // The runner's picture after `frames` frames from `state` with controller 1's Right held,
  // as it writes it.
  QImage RunnerPicture(const std::string& state, int frames) {
    const std::string png = home.temp / ("runner-" + std::to_string(frames) + ".png");
    const std::string script = home.temp.Write("right.txt", "0 0 right down\n");
    const std::string command = std::string(ZW_BIN_DIR) + "/zantorwin-headless --bios " +
                                ZW_BIN_DIR + "/COLECO.ROM --frames " + std::to_string(frames) +
                                " --load-state " + state + " --input " + script + " --screenshot " +
                                png + " " + ZW_BIN_DIR + "/demo.rom > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  }
};

// The desktop's machine, Right held so that the demo's ball moves, is held at a frame's end
// and its state saved; it then runs three frames itself and the screenshot is taken, while
// the runner runs the same three from the state. One frame fewer gives another picture: the
// comparison sees which frame it is.
TEST_F(Screenshot, TheFilesPixelsAreTheRunnersPictureOfTheSameFrame) {
  MainWindow& window = StartDemo();
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > 30; }));
  QKeyEvent right(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kRightKey, 0, 0);
  QApplication::sendEvent(window.GetDisplayWidget(), &right);
  const uint64_t pressed = window.SlicesRun();
  ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > pressed + 2; })) << "the key is polled";
  window.OnCommand(Command::kPause);
  window.LockEmulation();
  window.Session().RunFrame();
  const std::vector<uint8_t> state = window.Session().SaveState();
  for (int i = 0; i < 3; ++i) window.Session().RunFrame();
  window.UnlockEmulation();
  const std::string statePath = home.temp.Write("moment.state", state);

  window.OnCommand(Command::kScreenshot);
  window.ScreenshotBorder = 0;
  window.OnCommand(Command::kScreenshot);
  const std::vector<fs::path> files = Files();
  ASSERT_EQ(files.size(), 2u);
  // Within one second the second is "...-2.png"; across one, the later time.
  QImage bordered = QImage(QString::fromStdString(files[0].string()));
  QImage inner = QImage(QString::fromStdString(files[1].string()));
  if (bordered.width() < inner.width()) std::swap(bordered, inner);
  ASSERT_EQ(bordered.size(), QSize(272, 208));
  ASSERT_EQ(inner.size(), QSize(256, 192));

  const QImage runner = RunnerPicture(statePath, 3);
  ASSERT_EQ(runner.size(), QSize(272, 208));
  EXPECT_EQ(Differing(bordered, runner), 0);
  EXPECT_EQ(Differing(inner, runner.copy(8, 8, 256, 192)), 0);
  EXPECT_GT(Differing(RunnerPicture(statePath, 2), runner), 0) << "the frame before differs";
  EXPECT_EQ(window.Paused.load(), 1u);
}

TEST_F(Screenshot, GoesToThePicturesFolderNamedByCartridgeAndTimeWithANote) {
  ::WriteFile((home.path / ".config/user-dirs.dirs").string(),
              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  MainWindow& window = StartDemo();
  const QDateTime before = QDateTime::currentDateTime();
  window.OnCommand(Command::kScreenshot);
  const std::vector<fs::path> files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].parent_path(), home.path / "Bilder/ZantorWin");
  const std::string name = files[0].filename().string();
  // demo-YYYY-MM-DD-hhmmss.png, at the time it was taken (or the second after).
  ASSERT_EQ(name.size(), std::string("demo-2025-01-31-142503.png").size()) << name;
  const QDateTime taken = QDateTime::fromString(QString::fromStdString(name.substr(5, 17)),
                                                QStringLiteral("yyyy-MM-dd-hhmmss"));
  EXPECT_LE(std::abs(before.secsTo(taken)), 2) << name;
  EXPECT_EQ(window.GetDisplayWidget()->Note().toStdString(), "Screenshot saved: " + name);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)});

  // Another of the same name: a number is added, the first file stays as it was.
  const std::string first = ReadFile(files[0].string());
  const QImage picture(4, 4, QImage::Format_RGB32);
  std::string problem;
  const std::string again = Screenshots::Save(picture, Screenshots::Directory(), name, &problem);
  EXPECT_EQ(
      again,
      (home.path / "Bilder/ZantorWin" / (name.substr(0, name.size() - 4) + "-2.png")).string())
      << problem;
  EXPECT_EQ(ReadFile(files[0].string()), first);
  EXPECT_EQ(Entries((home.path / "Bilder/ZantorWin").string()).size(), 2u) << "no temporary left";
}

TEST_F(Screenshot, NamesOfOddCartridgesAndNone) {
  const QDateTime time(QDate(2025, 1, 31), QTime(14, 25, 3));
  EXPECT_EQ(Screenshots::FileName("Space Fury (1982)", time),
            "Space Fury (1982)-2025-01-31-142503.png");
  EXPECT_EQ(Screenshots::FileName(".hidden\ttab", time), "_hidden_tab-2025-01-31-142503.png");
  EXPECT_EQ(Screenshots::FileName("", time), "ZantorWin-2025-01-31-142503.png");
}

TEST_F(Screenshot, AFolderThatCannotBeMadeSaysWhy) {
  WriteFile("Pictures", "a file where the folder would go");
  MainWindow& window = StartDemo();
  presenter.shown.clear();
  window.OnCommand(Command::kScreenshot);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].text, "The screenshot could not be saved in " +
                                         (home.path / "Pictures/ZantorWin").string() +
                                         ". The directory cannot be created: Not a directory.");
  EXPECT_EQ(presenter.shown[0].kind, MessageKind::Error);
  EXPECT_TRUE(window.GetDisplayWidget()->Note().isEmpty());
  // The game goes on.
  const uint64_t frames = window.FramesRun();
  EXPECT_TRUE(WaitFor([&] { return window.FramesRun() > frames + 5; }));
}

}  // namespace
