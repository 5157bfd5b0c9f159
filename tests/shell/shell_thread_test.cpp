// The worker beside the user-interface thread, for ThreadSanitizer: start, run, pause,
// reset, open and close the properties sheet, quit, several times over.
#include <chrono>
#include <thread>

#include "shell/application.h"
#include "shell/main_window.h"
#include "tests/shell/shell_test_support.h"

namespace {

TEST(ShellThreads, WorkerPauseResetSheetAndQuitRepeatedly) {
  TemporaryHome home;
  ScriptedPresenter presenter;
  CartridgePath() = ZW_BIN_DIR "/demo.rom";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Application::Initialize({}));
    MainWindow& window = *Application::GetMainWindow();
    ASSERT_TRUE(window.WorkerStarted());
    int sheets = 0;
    window.showPropertiesSheet = [&sheets](MainWindow&, int) {
      ++sheets;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    window.OnActivateApp(true);
    const uint64_t start = window.SlicesRun();
    ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > start + 5; }));
    window.OnCommand(Command::kPause);
    QTest::qWait(80);
    window.OnCommand(Command::kReset);
    window.OnCommand(Command::kPause);
    window.OnCommand(Command::kProperties);
    window.OnCommand(Command::kInputDevices);
    window.OnCommand(Command::kDoubleSize);
    QTest::qWait(50);
    window.OnCommand(Command::kFullScreen);
    QTest::qWait(50);
    window.OnCommand(Command::kFullScreen);
    EXPECT_EQ(sheets, 2);
    window.close();
    Application::Shutdown();
  }
  CartridgePath().clear();
}

}  // namespace
