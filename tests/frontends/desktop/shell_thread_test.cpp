// SPDX-License-Identifier: MIT
// The worker beside the user-interface thread, for ThreadSanitizer: start, run, pause,
// reset, open and close the properties sheet, quit, several times over; the
// invalid-instruction box asked for on the worker; the window destroyed while the
// user-interface thread cannot answer the worker.
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frontends/desktop/application.h"
#include "frontends/desktop/main_window.h"
#include "tests/frontends/desktop/shell_test_support.h"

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

// The invalid-instruction box raised on the worker over and over, answered on the
// user-interface thread while that thread also takes EmulationLock for its commands; then
// quit with one pending.
TEST(ShellThreads, InvalidInstructionsAnsweredWhileCommandsRun) {
  TemporaryHome home;
  ScriptedPresenter presenter;
  // ED 77, then back to it.
  CartridgePath() = home.temp.Write("trap.rom", CartridgeWithCode({0xED, 0x77, 0x18, 0xFC}));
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

// ED 00 ED 00, then back: invalid sequences over and over, as a game that runs into garbage.
std::string GarbageCartridge(const TemporaryHome& home) {
  return home.temp.Write("garbage.rom", CartridgeWithCode({0xED, 0x00, 0xED, 0x00, 0x18, 0xFA}));
}

// Every invalid-instruction box answered Cancel, each box running an event loop of its own
// as a real box does, while the program meets its invalid sequences again after every
// reset; then a Pause pressed while one is pending, which serves it from the command's own
// wait. Each answer comes back, the commands return and the window closes with its
// settings.
TEST(ShellThreads, CancelOnTheInvalidInstructionBoxOverAndOverNeverFreezes) {
  TemporaryHome home;
  ScriptedPresenter presenter;
  presenter.nestedLoopMs = 5;
  size_t traps = 0;
  presenter.answer = [&traps](const ShownBox& box) {
    if (box.kind != MessageKind::OkCancel) return kButtonNo;
    ++traps;
    return kButtonCancel;
  };
  CartridgePath() = GarbageCartridge(home);
  HangGuard guard("the invalid-instruction box answered Cancel again and again");
  ASSERT_TRUE(Application::Initialize({}));
  MainWindow& window = *Application::GetMainWindow();
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return traps >= 8; }, 20000));
  window.OnCommand(Command::kPause);
  const size_t paused = traps;
  QTest::qWait(200);
  // Paused: no more boxes once the slice in progress has ended.
  EXPECT_LE(traps, paused + 1);
  window.OnCommand(Command::kPause);
  ASSERT_TRUE(WaitFor([&] { return traps >= paused + 4; }, 20000));
  window.OnCommand(Command::kReset);
  window.close();
  EXPECT_TRUE(std::filesystem::exists(home.SettingsFile()));
  Application::Shutdown();
  CartridgePath().clear();
}

// A cartridge dropped while the invalid-instruction box is shown (its event loop delivers
// the drop) loads once the box has closed and the slice has ended; nothing in the box's
// loop waits for the emulation.
TEST(ShellThreads, ADropWhileTheInvalidInstructionBoxIsShownLoadsAfterTheBox) {
  TemporaryHome home;
  ScriptedPresenter presenter;
  presenter.nestedLoopMs = 5;
  CartridgePath() = GarbageCartridge(home);
  HangGuard guard("a drop while the invalid-instruction box is shown");
  ASSERT_TRUE(Application::Initialize({}));
  MainWindow& window = *Application::GetMainWindow();
  bool dropped = false;
  presenter.answer = [&](const ShownBox& box) {
    if (box.kind != MessageKind::OkCancel) return kButtonNo;
    if (!dropped) {
      dropped = true;
      EXPECT_TRUE(window.OnDropFiles({QUrl::fromLocalFile(ZW_BIN_DIR "/demo.rom")}));
    }
    return kButtonCancel;
  };
  window.OnActivateApp(true);
  const auto cartridge = [&window] {
    window.LockEmulation();
    const uint32_t length = window.Machine().GetCartridgeLength();
    window.UnlockEmulation();
    return length;
  };
  const uint32_t garbage = cartridge();
  ASSERT_TRUE(WaitFor([&] { return dropped && cartridge() != garbage; }, 20000));
  window.close();
  Application::Shutdown();
  CartridgePath().clear();
}

// The window destroyed while the user-interface thread cannot come back to the worker, as
// when the display goes away under a dialog: the properties sheet open (EmulationLock
// held), or the invalid-instruction box shown with the worker waiting for its answer. The
// worker ends in time and the settings are saved.
TEST(ShellThreads, DestroyedUnderTheSheetOrAShownInvalidInstructionBoxTheWorkerEnds) {
  for (const bool underBox : {false, true}) {
    SCOPED_TRACE(underBox ? "invalid-instruction box shown" : "sheet open");
    TemporaryHome home;
    ScriptedPresenter presenter;
    CartridgePath() = underBox ? GarbageCartridge(home) : std::string(ZW_BIN_DIR "/demo.rom");
    ASSERT_TRUE(Application::Initialize({}));
    MainWindow& window = *Application::GetMainWindow();
    window.OnActivateApp(true);
    ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > 3 || !presenter.shown.empty(); }));
    bool destroyed = false;
    const auto destroyInside = [&] {
      HangGuard guard("the window destroyed under a dialog");
      destroyed = true;
      window.OnDestroy();
      EXPECT_FALSE(window.WorkerStarted());
      EXPECT_TRUE(std::filesystem::exists(home.SettingsFile()));
    };
    if (underBox) {
      presenter.answer = [&](const ShownBox& box) {
        if (box.kind == MessageKind::OkCancel && !destroyed) destroyInside();
        return kButtonOk;
      };
      ASSERT_TRUE(WaitFor([&] { return destroyed; }));
    } else {
      window.showPropertiesSheet = [&](MainWindow&, int) {
        // The worker is waiting for EmulationLock by now.
        QTest::qWait(50);
        destroyInside();
      };
      window.OnCommand(Command::kProperties);
    }
    EXPECT_TRUE(destroyed);
    window.close();
    Application::Shutdown();
  }
  CartridgePath().clear();
}

}  // namespace
