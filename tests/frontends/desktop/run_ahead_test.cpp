// SPDX-License-Identifier: MIT
// Run-ahead: the desktop's loop over slices (the input polled before each, the machine run
// ahead after one in which a frame ended) beside the plain loop, both on the demo with a
// key held and let go: every picture run-ahead shows is the plain timeline's picture of N
// frames later (where the input stayed the same in between), and its sound is the plain
// timeline's, sample for sample, with nothing repeated or missing. Then the running
// program: the menu's setting, stored and read back, and the border of our latency
// cartridge shown a frame sooner than without run-ahead.
#include <QAction>
#include <QKeyEvent>
#include <map>

#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/run_ahead.h"
#include "frontends/headless/frame_capture.h"
#include "host/files/file_images.h"
#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

constexpr uint32_t kSliceCycles = MainWindow::kLockedSliceCycles;
constexpr int kSlices = 300;
// Before these slices controller 1's Right goes down, up, down, up.
const std::vector<int> kInputChanges = {40, 120, 150, 230};

// One machine driven as the desktop drives it.
struct Loop {
  explicit Loop(int ahead) {
    runAhead.SetFrames(ahead);
    session.UseEmulatedTimeAudio(48'000);
    EXPECT_TRUE(session.Initialize());
    BootRomSearch search;
    search.places = {std::string(ZW_BIN_DIR) + "/COLECO.ROM"};
    EXPECT_TRUE(session.LoadBootRom(search).loaded);
    EXPECT_TRUE(session.LoadCartridgeFile(std::string(ZW_BIN_DIR) + "/demo.rom"));
    session.Reset();
    PrepareCapture(session.Machine().GetVideoProcessor(), 32);
    session.SetFrameCallback(&Loop::OnFrame, this);
  }
  static void OnFrame(void* context) {
    auto* self = static_cast<Loop*>(context);
    VideoProcessor& video = self->session.Machine().GetVideoProcessor();
    if (self->runAhead.Ahead()) {
      if (self->runAhead.OnFrameAhead()) {
        self->shown.push_back(
            {self->frames, self->frames + self->runAhead.GetFrames(), CaptureFrame(video, 32).rgb});
      }
      return;
    }
    ++self->frames;
    self->ended = true;
    self->pictures[self->frames] = CaptureFrame(video, 32).rgb;
  }
  void Play() {
    const KeyMapEntry& right = input.keyMaps[0][kInputRight];
    bool down = false;
    for (int slice = 0; slice < kSlices; ++slice) {
      if (std::find(kInputChanges.begin(), kInputChanges.end(), slice) != kInputChanges.end()) {
        down = !down;
        keyboard.SetMappedKey(right.keyCode, right.keyData, down);
        changedAt.push_back(frames);
      }
      input.PollInput(session.Machine().GetControllers());
      session.Run(kSliceCycles);
      session.TakeAudio(sound);
      if (ended && runAhead.GetFrames() > 0) {
        EXPECT_TRUE(runAhead.Run(session, nullptr));
      }
      ended = false;
    }
  }

  struct Shown {
    uint64_t from;    // the real frames completed when it ran ahead
    uint64_t target;  // the frame whose picture it showed
    std::vector<uint8_t> rgb;
  };
  FileImages images;
  EmulationSession session{&images};
  KeyboardState keyboard;
  HostInput input{&keyboard, nullptr};
  RunAhead runAhead;
  uint64_t frames = 0;
  bool ended = false;
  std::map<uint64_t, std::vector<uint8_t>> pictures;
  std::vector<Shown> shown;
  std::vector<uint64_t> changedAt;
  std::vector<int16_t> sound;
};

TEST(RunAheadLoop, ShowsThePlainTimelinesPictureNFramesLaterAndItsSoundUnchanged) {
  Loop plain(0);
  plain.Play();
  ASSERT_GT(plain.pictures.size(), 150u);
  for (const int ahead : {1, 2}) {
    SCOPED_TRACE(ahead);
    Loop loop(ahead);
    loop.Play();
    EXPECT_EQ(loop.frames, plain.frames) << "the real timeline counts the same frames";
    EXPECT_EQ(loop.sound, plain.sound) << "the sound is the plain timeline's";
    ASSERT_EQ(loop.changedAt, plain.changedAt);
    size_t compared = 0;
    size_t differentFromNow = 0;
    for (const Loop::Shown& shown : loop.shown) {
      // A change of input after the run ahead reaches the real frame, not the picture.
      const bool changed =
          std::any_of(loop.changedAt.begin(), loop.changedAt.end(),
                      [&](uint64_t at) { return at >= shown.from && at < shown.target; });
      if (changed || plain.pictures.count(shown.target) == 0) continue;
      ++compared;
      EXPECT_EQ(shown.rgb, plain.pictures[shown.target]) << "frame " << shown.target;
      if (shown.rgb != plain.pictures[shown.from]) ++differentFromNow;
    }
    // A picture for every real frame but the last, and the ball moving: the pictures are
    // not those of the frame just completed.
    EXPECT_GE(loop.shown.size(), loop.frames - 1);
    EXPECT_GT(compared, 150u);
    EXPECT_GT(differentFromNow, 40u);
    EXPECT_EQ(loop.runAhead.Runs(), loop.shown.size());
    EXPECT_EQ(loop.runAhead.BufferSize(), loop.session.GetStateSizeBound());
  }
}

class RunAheadProgram : public ProgramTest {
 protected:
  static bool Checked(MainWindow& window, int command) {
    QAction* item = window.FindAction(command);
    window.UpdateMenuItem(item, command);
    return item->isChecked();
  }
  static void Key(MainWindow& window, uint32_t xkbCode, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                    xkbCode, 0, 0);
    QApplication::sendEvent(window.GetDisplayWidget(), &event);
  }
  // The frames presented from the key going down to the first picture with the white
  // border.
  int Latency(MainWindow& window) {
    constexpr uint32_t kRightKey = 114;
    window.LockEmulation();
    Key(window, kRightKey, true);
    const uint64_t from = window.FramesPresented();
    window.UnlockEmulation();
    int frames = -1;
    WaitFor([&] {
      window.LockEmulation();
      const bool white = qGray(window.Display().GetFrameSurface()->pixel(0, 0)) > 128;
      if (white) frames = static_cast<int>(window.FramesPresented() - from);
      window.UnlockEmulation();
      return white;
    });
    Key(window, kRightKey, false);
    WaitFor([&] {
      window.LockEmulation();
      const bool black = qGray(window.Display().GetFrameSurface()->pixel(0, 0)) < 128;
      window.UnlockEmulation();
      return black;
    });
    return frames;
  }
};

TEST_F(RunAheadProgram, TheMenusSettingIsStoredAndTheBorderComesSooner) {
  Store([](StoredSettings& s) { s.RunAhead = 7; });  // out of range: brought to 2
  MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/key_border.rom"});
  window.OnActivateApp(true);
  EXPECT_TRUE(Checked(window, Command::kRunAhead + 2));
  EXPECT_FALSE(Checked(window, Command::kRunAhead + 0));
  QTest::qWait(300);
  // Several presses each, at whatever point of a frame they come: the frames on average (a
  // loaded host can make one press of the others' count one more or less).
  constexpr int kPresses = 8;
  std::map<int, double> mean;
  for (const int ahead : {0, 1, 2}) {
    window.OnCommand(Command::kRunAhead + ahead);
    EXPECT_TRUE(Checked(window, Command::kRunAhead + ahead));
    QTest::qWait(50);
    int total = 0;
    for (int press = 0; press < kPresses; ++press) {
      const int frames = Latency(window);
      ASSERT_GT(frames, -1) << "the border turned white";
      total += frames;
      QTest::qWait(7 * press);
    }
    mean[ahead] = double(total) / kPresses;
  }
  // The cartridge's own lag is one frame (the border it sets after reading a key is drawn in
  // the next picture): one frame ahead takes it away, a second one finds nothing more to
  // take, and is no later.
  EXPECT_NEAR(mean[0] - mean[1], 1.0, 0.4) << mean[0] << " " << mean[1];
  EXPECT_NEAR(mean[2], mean[1], 0.4) << mean[2];
  window.OnCommand(Command::kRunAhead + 1);
  window.SaveSettings();
  EXPECT_EQ(Stored().RunAhead, 1u);
}

// A breakpoint must stop the real timeline: while one is set the machine never runs ahead.
TEST_F(RunAheadProgram, ABreakpointSetKeepsTheMachineFromRunningAhead) {
  MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/key_border.rom"});
  window.OnActivateApp(true);
  window.OnCommand(Command::kRunAhead + 1);
  const auto runs = [&] {
    window.LockEmulation();
    const uint64_t count = window.RunAheadFrames().Runs();
    window.UnlockEmulation();
    return count;
  };
  ASSERT_TRUE(WaitFor([&] { return runs() > 10; }));
  Breakpoint never;
  never.first = never.last = 0xFFF0;  // no instruction of the cartridge's there
  window.LockEmulation();
  const int id = window.Session().Debugger().Add(never);
  window.UnlockEmulation();
  const uint64_t before = runs();
  const uint64_t frames = window.FramesRun();
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > frames + 20; }));
  EXPECT_EQ(runs(), before);
  window.LockEmulation();
  window.Session().Debugger().Remove(id);
  window.UnlockEmulation();
  EXPECT_TRUE(WaitFor([&] { return runs() > before + 10; }));
}

}  // namespace
