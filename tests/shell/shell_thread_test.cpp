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

// Message 41 raised on the worker over and over, answered on the user-interface thread,
// while that thread also takes EmulationLock for its commands; then quit with one pending.
TEST(ShellThreads, InvalidInstructionsAnsweredWhileCommandsRun) {
  TemporaryHome home;
  ScriptedPresenter presenter;
  std::string cart(0x200, '\0');
  cart[0] = char(0x55);
  cart[1] = char(0xAA);
  cart[0x0A] = 0x20;  // start 0x8120: ED 77, then back to it
  cart[0x0B] = char(0x81);
  const unsigned char code[] = {0xED, 0x77, 0x18, 0xFC};
  for (size_t i = 0; i < sizeof code; ++i) cart[0x120 + i] = char(code[i]);
  CartridgePath() = home.temp.Write("trap.rom", cart);
  ASSERT_TRUE(Application::Initialize({}));
  MainWindow& window = *Application::GetMainWindow();
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return presenter.shown.size() > 20; }));
  for (int i = 0; i < 5; ++i) {
    window.OnCommand(Command::kReset);
    window.OnCommand(Command::kSoundOff);
    window.OnCommand(Command::kSoundOn);
    QTest::qWait(10);
  }
  window.close();
  Application::Shutdown();
  CartridgePath().clear();
}

}  // namespace
