// SPDX-License-Identifier: MIT
// Save states, fast-forward and rewind beside the worker, for ThreadSanitizer: the keys set
// on the user-interface thread while the worker runs, steps back and keeps states; slots
// saved and loaded; the rewind switch turned off and on; quit while rewinding.
#include <QKeyEvent>
#include <chrono>
#include <thread>

#include "frontends/desktop/application.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

void Key(MainWindow& window, uint32_t xkbCode, bool down) {
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                  xkbCode, 0, 0);
  QApplication::sendEvent(window.GetDisplayWidget(), &event);
}

TEST(DesktopStateThreads, KeysSlotsAndTheSwitchWhileTheWorkerRuns) {
  TemporaryHome home;
  ScriptedPresenter presenter;
  CartridgePath() = ZW_BIN_DIR "/demo.rom";
  ASSERT_TRUE(Application::Initialize({}));
  MainWindow& window = *Application::GetMainWindow();
  ASSERT_TRUE(window.WorkerStarted());
  window.OnActivateApp(true);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const uint64_t frames = window.FramesRun();
    Key(window, TimeControls::kFastForwardKey, true);
    ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > frames + 30; }));
    Key(window, TimeControls::kFastForwardKey, false);
    window.OnCommand(Command::kSaveState + round);
    Key(window, TimeControls::kRewindKey, true);
    QTest::qWait(100);
    Key(window, TimeControls::kRewindKey, false);
    window.OnCommand(Command::kLoadState + round);
    window.LockEmulation();
    window.Time().SetEnabled(round % 2 == 0);
    window.UnlockEmulation();
    QTest::qWait(50);
  }
  // Quit with the rewind key held.
  window.LockEmulation();
  window.Time().SetEnabled(true);
  window.UnlockEmulation();
  QTest::qWait(100);
  Key(window, TimeControls::kRewindKey, true);
  QTest::qWait(50);
  window.close();
  Application::Shutdown();
  CartridgePath().clear();
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)});
}

}  // namespace
