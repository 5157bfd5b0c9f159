// SPDX-License-Identifier: MIT
// The desktop program on the offscreen platform: start-up and its failures, the menu's
// rules, the commands and window modes, presentation and the worker.
#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <fstream>

#include "frontends/desktop/application.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

namespace fs = std::filesystem;

class ShellTest : public ProgramTest {
 protected:
  static QAction* Item(MainWindow& window, int command) {
    QAction* action = window.FindAction(command);
    EXPECT_NE(action, nullptr) << command;
    return action;
  }
  // Opens every popup as the user would, so each item's rule runs.
  static void OpenMenus(MainWindow& window) {
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
      Q_EMIT menu->aboutToShow();
    }
  }
};

TEST_F(ShellTest, MissingBootRomShowsItsMessageThenSevenAndStillSavesTheSettings) {
  ExecutablePathOverride() = (home.path / "elsewhere" / "zantorwin").string();
  EXPECT_FALSE(Application::Initialize({}));
  EXPECT_EQ(Application::GetMainWindow(), nullptr);
  // The no-boot-ROM message names the places looked in and why neither served.
  const std::string mine = (home.path / ".local/share/zantorwin/COLECO.ROM").string();
  const std::string beside = (home.path / "elsewhere/COLECO.ROM").string();
  ASSERT_EQ(presenter.Texts(), (std::vector<std::string>{Text(StringTable::kMsgNoBootRom) + "\n\n" +
                                                             mine + ": the file does not exist.\n" +
                                                             beside + ": the file does not exist.",
                                                         Text(StringTable::kMsgNoMainWindow)}));
  for (const ShownBox& box : presenter.shown) {
    EXPECT_EQ(box.kind, MessageKind::Error);
    EXPECT_EQ(box.caption, "ZantorWin 97 - Linux");
  }
  // kMsgNoMainWindow comes once the window is gone: the desktop is its owner.
  EXPECT_NE(presenter.shown[0].owner, nullptr);
  EXPECT_EQ(presenter.shown[1].owner, nullptr);
  EXPECT_TRUE(fs::exists(home.SettingsFile()));
}

TEST_F(ShellTest, ABootRomThatIsANamedPipeIsRefusedWithItsReasonAndNothingWaits) {
  ExecutablePathOverride() = (home.path / "elsewhere" / "zantorwin").string();
  fs::create_directories(home.path / ".local/share/zantorwin");
  const std::string pipe = (home.path / ".local/share/zantorwin/COLECO.ROM").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  HangGuard guard("a named pipe as the boot ROM");
  EXPECT_FALSE(Application::Initialize({}));
  EXPECT_EQ(presenter.Texts(), (std::vector<std::string>{Text(StringTable::kMsgNoBootRom) + "\n\n" +
                                                             pipe + ": it is not a regular file.",
                                                         Text(StringTable::kMsgNoMainWindow)}));
}

TEST_F(ShellTest, BootRomInTheUserDataDirectoryServesWhenNoneIsBesideTheProgram) {
  ExecutablePathOverride() = (home.path / "elsewhere" / "zantorwin").string();
  fs::create_directories(home.path / ".local/share/zantorwin");
  fs::copy_file(ZW_BIN_DIR "/COLECO.ROM", home.path / ".local/share/zantorwin/COLECO.ROM");
  MainWindow& window = Start();
  // Only the first-run question: no kMsgNoBootRom.
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)});
  window.OnActivateApp(true);
  EXPECT_TRUE(WaitFor([&] {
    return Locked(window,
                  [](ConsoleMachine& m) { return m.GetVideoProcessor().IsDisplayEnabled(); });
  }));
}

TEST_F(ShellTest, BadCommandLineCartridgeShowsTwentyFiveAndTheBootRomRuns) {
  const std::string bad = WriteFile("not a cart.rom", "hello, this is text");
  MainWindow& window = Start({"/switch-like-path-ignored-not", "-x", bad});
  // A token beginning with "/" is a path here: the last non-switch token is the bad file.
  ASSERT_GE(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].text,
            Refused(bad, "It has no cartridge header: it starts with 68 65, not AA 55 or 55 AA."));
  EXPECT_EQ(presenter.shown[0].kind, MessageKind::Error);
  window.OnActivateApp(true);
  // The open boot ROM turns the display on for its no-cartridge screen.
  EXPECT_TRUE(WaitFor([&] {
    return Locked(window,
                  [](ConsoleMachine& m) { return m.GetVideoProcessor().IsDisplayEnabled(); });
  }));
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0u);
}

// A named pipe is refused without waiting for a writer, from the command line, the Open
// dialog and a drop alike, and the bad-cartridge message says why.
TEST_F(ShellTest, ANamedPipeIsRefusedWithItsReasonWhereverItComesFrom) {
  const std::string pipe = (home.path / "pipe.rom").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string refused = Refused(pipe, "It is not a regular file.");
  HangGuard guard("a named pipe as the cartridge");
  MainWindow& window = Start({pipe});
  ASSERT_FALSE(presenter.shown.empty());
  EXPECT_EQ(presenter.shown[0].text, refused);

  std::vector<std::string> offered;
  window.askCartridgePath = [&offered, &pipe](MainWindow&, const std::string& previous) {
    offered.push_back(previous);
    return offered.size() == 1 ? pipe : std::string();
  };
  presenter.shown.clear();
  window.OnCommand(Command::kOpenCartridge);
  EXPECT_EQ(offered, (std::vector<std::string>{"", pipe}));
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{refused});

  presenter.shown.clear();
  EXPECT_TRUE(window.OnDropFiles({QUrl::fromLocalFile(QString::fromStdString(pipe))}));
  ASSERT_TRUE(WaitFor([&] { return !presenter.shown.empty(); }));
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{refused});
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0u);
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string cartridge;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SwitchesAreIgnoredAndTheLastOtherTokenWins) {
  CartridgePath().clear();
  EXPECT_TRUE(Application::ParseCommandLine(GetParam().arguments));
  EXPECT_EQ(CartridgePath(), GetParam().cartridge);
  CartridgePath().clear();
}

// The shell has split the line into arguments: quotes are gone, blanks inside one stay.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CommandLine,
    testing::Values(
        CommandLineCase{"Empty", {}, ""}, CommandLineCase{"OnlySwitches", {"-x", "--full"}, ""},
        CommandLineCase{"EmptyTokenSkipped", {"game.rom", ""}, "game.rom"},
        CommandLineCase{"LastWins", {"-x", "game1.rom", "-y", "game2.rom"}, "game2.rom"},
        CommandLineCase{"PathWithSpaces",
                        {"/home/me/My Games/Night Race (v1).rom"},
                        "/home/me/My Games/Night Race (v1).rom"},
        CommandLineCase{"AbsolutePathIsNoSwitch", {"-x", "/roms/a.rom"}, "/roms/a.rom"},
        CommandLineCase{
            "LongPathKeptWhole", {std::string(300, 'a') + ".rom"}, std::string(300, 'a') + ".rom"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, FirstRunAsksOnceAndYesWritesTheAssociation) {
  presenter.answers = {kButtonYes};
  Start();
  ASSERT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)});
  EXPECT_EQ(presenter.shown[0].kind, MessageKind::YesNo);
  // The Application's box, owned by the main window once it exists.
  EXPECT_EQ(presenter.shown[0].owner, Application::GetMainWindow());
  EXPECT_TRUE(fs::exists(home.path / ".local/share/applications/zantorwin.desktop"));
  Application::Shutdown();
  presenter.shown.clear();
  Start();
  EXPECT_TRUE(presenter.shown.empty());
}

struct MenuCase {
  const char* name;
  const char* audioDriver;
  bool soundAvailable;
};

class MenuRules : public ShellTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuRules, ChecksAndGreysFollowTheState) {
  setenv("SDL_AUDIODRIVER", GetParam().audioDriver, 1);
  MainWindow& window = Start();
  ASSERT_EQ(window.SoundAvailable(), GetParam().soundAvailable);
  OpenMenus(window);
  EXPECT_FALSE(Item(window, Command::kPause)->isChecked());
  EXPECT_TRUE(Item(window, Command::kNormalSize)->isChecked());
  EXPECT_FALSE(Item(window, Command::kDoubleSize)->isChecked());
  EXPECT_FALSE(Item(window, Command::kCustomSize)->isChecked());
  EXPECT_FALSE(Item(window, Command::kFullScreen)->isChecked());
  if (GetParam().soundAvailable) {
    EXPECT_FALSE(Item(window, Command::kSoundOff)->isChecked());
    EXPECT_TRUE(Item(window, Command::kSoundOn)->isChecked());
    EXPECT_TRUE(Item(window, Command::kSoundOn)->isEnabled());
    EXPECT_TRUE(Item(window, Command::kSoundProperties)->isEnabled());
  } else {
    // No device: sound is forced off, "O&n" and the Sound "&Properties..." are grey.
    EXPECT_EQ(window.SoundEnabled, 0u);
    EXPECT_TRUE(Item(window, Command::kSoundOff)->isChecked());
    EXPECT_FALSE(Item(window, Command::kSoundOn)->isEnabled());
    EXPECT_FALSE(Item(window, Command::kSoundProperties)->isEnabled());
  }
  window.OnCommand(Command::kPause);
  window.OnCommand(Command::kDoubleSize);
  OpenMenus(window);
  EXPECT_TRUE(Item(window, Command::kPause)->isChecked());
  EXPECT_TRUE(Item(window, Command::kDoubleSize)->isChecked());
  EXPECT_FALSE(Item(window, Command::kNormalSize)->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Sound, MenuRules,
                         testing::Values(MenuCase{"WithSound", "dummy", true},
                                         MenuCase{"WithoutSound", "no-such-driver", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, MenuTextsTheSixAcceleratorsAndTheSlotKeys) {
  MainWindow& window = Start();
  // Each accelerator is shown beside its item.
  const std::pair<int, const char*> shown[] = {
      {Command::kOpenCartridge, "&Open cartridge ROM...\tAlt+O"},
      {Command::kExit, "E&xit\tAlt+X"},
      {Command::kReset, "&Reset\tAlt+R"},
      {Command::kPause, "&Pause\tPause"},
      {Command::kFullScreen, "&Fullscreen mode\tAlt+Enter"},
      {Command::kProperties, "&Properties...\tAlt+P"},
  };
  for (const auto& [command, text] : shown) EXPECT_EQ(Item(window, command)->text(), text);
  EXPECT_EQ(Item(window, Command::kSoundOn)->text(), "O&n");
  EXPECT_EQ(Item(window, Command::kScreenshot)->text(), "Save &screenshot\tF12");
  // The items carry no shortcuts of their own: only the six accelerators reach commands.
  for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
  }
  // Six accelerators (the host has two Enter keys where the original had one key code),
  // the state slots' function keys and the screenshot's.
  std::vector<std::string> keys;
  for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
    QStringList sequences;
    for (const QKeySequence& sequence : shortcut->keys()) sequences << sequence.toString();
    keys.push_back(sequences.join(", ").toStdString());
    EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);
  }
  std::vector<std::string> expected = {"Alt+O", "Alt+P", "Alt+R", "Alt+Return, Alt+Enter",
                                       "Alt+X", "Pause", "F12"};
  for (int slot = 1; slot <= 10; ++slot) {
    expected.push_back("F" + std::to_string(slot));
    expected.push_back("Shift+F" + std::to_string(slot));
  }
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);
}

TEST_F(ShellTest, PauseAndSoundCommands) {
  MainWindow& window = Start();
  SoundMix& sound = window.Machine().GetSoundMix();
  ASSERT_EQ(sound.IsSoundOn(), 1);
  window.OnCommand(Command::kPause);
  EXPECT_EQ(window.Paused.load(), 1u);
  EXPECT_EQ(sound.IsSoundOn(), 0);
  window.OnCommand(Command::kPause);
  EXPECT_EQ(window.Paused.load(), 0u);
  EXPECT_EQ(sound.IsSoundOn(), 1);

  // Sound off, then Pause twice: the sound stays off.
  window.OnCommand(Command::kSoundOff);
  EXPECT_EQ(window.SoundEnabled, 0u);
  window.OnCommand(Command::kPause);
  window.OnCommand(Command::kPause);
  EXPECT_EQ(sound.IsSoundOn(), 0);

  // Pause, then Sound on: the sound plays while the picture stays paused.
  window.OnCommand(Command::kPause);
  window.OnCommand(Command::kSoundOn);
  EXPECT_EQ(sound.IsSoundOn(), 1);
  EXPECT_EQ(window.Paused.load(), 1u);

  // The properties sequence leaves the sound off while paused.
  int sheets = 0;
  window.showPropertiesSheet = [&](MainWindow& w, int page) {
    ++sheets;
    EXPECT_EQ(page, 1);
    EXPECT_EQ(w.Machine().GetSoundMix().IsSoundOn(), 0);
  };
  window.OnCommand(Command::kSoundProperties);
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(sound.IsSoundOn(), 0);
}

TEST_F(ShellTest, WindowModesAndSizeTracking) {
  MainWindow& window = Start();
  EXPECT_EQ(window.ClientSize(), QSize(272, 208));
  window.OnCommand(Command::kDoubleSize);
  EXPECT_EQ(window.ClientSize(), QSize(544, 416));
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Double);
  // A size the user drags to: Custom, and remembered.
  window.OnSize(545, 416);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Custom);
  EXPECT_EQ(window.CustomSize, (std::array<int32_t, 2>{545, 416}));
  window.OnSize(544, 416);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Double);

  // Custom -> full screen -> back to Custom at the old size.
  window.CustomSize = {400, 300};
  window.OnCommand(Command::kCustomSize);
  ASSERT_EQ(window.ClientSize(), QSize(400, 300));
  window.OnCommand(Command::kFullScreen);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::FullScreen);
  EXPECT_FALSE(window.menuBar()->isVisible());
  EXPECT_EQ(window.geometry(), window.screen()->geometry());
  EXPECT_TRUE(window.Display().IsFullScreenArrangement());
  window.OnSize(123, 45);  // ignored in full screen
  EXPECT_EQ(window.CustomSize, (std::array<int32_t, 2>{400, 300}));
  window.OnCommand(Command::kFullScreen);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Custom);
  EXPECT_EQ(window.ClientSize(), QSize(400, 300));
  EXPECT_TRUE(window.menuBar()->isVisible());
  EXPECT_FALSE(window.Display().IsFullScreenArrangement());

  // Escape leaves full screen; Custom of 272 x 208 ends in Normal.
  window.OnCommand(Command::kFullScreen);
  EXPECT_TRUE(window.OnKeyDown(Qt::Key_Escape));
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Custom);
  EXPECT_FALSE(window.OnKeyDown(Qt::Key_Escape));
  window.CustomSize = {272, 208};
  window.OnCommand(Command::kCustomSize);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Normal);
}

TEST_F(ShellTest, ClosingInFullScreenStoresNormal) {
  Store([](StoredSettings& s) { s.DisplayMode = 1; });
  MainWindow& window = Start();
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Double);
  window.OnCommand(Command::kFullScreen);
  window.close();
  EXPECT_EQ(Stored().DisplayMode, 0);
}

TEST_F(ShellTest, SettingsComeBackOnTheNextStart) {
  MainWindow& window = Start();
  window.OnCommand(Command::kDoubleSize);
  window.OnCommand(Command::kSoundOff);
  window.VideoRefreshRate.store(7);
  window.Input().joystickSources[1] = 0;
  window.Input().keyMaps[0][3].keyCode = 0x41;
  window.close();
  Application::Shutdown();
  MainWindow& again = Start();
  EXPECT_EQ(again.displayMode.load(), DisplayMode::Double);
  EXPECT_EQ(again.ClientSize(), QSize(544, 416));
  EXPECT_EQ(again.SoundEnabled, 0u);
  EXPECT_EQ(again.VideoRefreshRate.load(), 7);
  EXPECT_EQ(again.Input().joystickSources[1], 0);
  EXPECT_EQ(again.Input().keyMaps[0][3].keyCode, 0x41);
}

// A fresh configuration shows every frame under the Fixed speed control; a stored value,
// also one that was the default once, is kept as it is.
TEST_F(ShellTest, FreshDefaultsAndStoredValuesKeptAsTheyAre) {
  {
    MainWindow& window = Start();
    EXPECT_EQ(window.VideoRefreshRate.load(), 1);
    EXPECT_EQ(window.NMIControlType, 0u);
    EXPECT_EQ(window.Machine().GetSpeedControlMode(), NmiControlType::Fixed);
    EXPECT_TRUE(window.LastCartridgeDirectory.empty());
    Application::Shutdown();
    EXPECT_EQ(Stored().VideoRefreshRate, 1);
    EXPECT_EQ(Stored().NMIControlType, 0u);
  }
  Store([](StoredSettings& s) {
    s.VideoRefreshRate = 4;
    s.NMIControlType = 2;
  });
  MainWindow& window = Start();
  EXPECT_EQ(window.VideoRefreshRate.load(), 4);
  EXPECT_EQ(window.Machine().GetSpeedControlMode(), NmiControlType::Dynamic);
  Application::Shutdown();
  EXPECT_EQ(Stored().VideoRefreshRate, 4);
  EXPECT_EQ(Stored().NMIControlType, 2u);
}

TEST_F(ShellTest, PresentFrameShowsEveryFourthCallAndPaintsCount) {
  // Emulation from idle passes, which run only while the event loop does: nothing presents
  // behind the test's back.
  Store([](StoredSettings& s) {
    s.MultiThreaded = 0;
    s.VideoRefreshRate = 4;
  });
  MainWindow& window = Start();
  ASSERT_FALSE(window.WorkerStarted());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The surfaces come with the first expose's events, later on a loaded machine: wait until
  // a due call presents.
  const auto presents = [&window] {
    const uint64_t seen = window.FramesPresented();
    window.FrameCountdown.store(1);
    window.PresentFrame();
    return window.FramesPresented() > seen;
  };
  QTRY_VERIFY_WITH_TIMEOUT(presents(), 5000);
  window.FrameCountdown.store(4);
  const uint64_t before = window.FramesPresented();
  for (int i = 0; i < 3; ++i) window.PresentFrame();
  EXPECT_EQ(window.FramesPresented(), before);
  window.PresentFrame();
  EXPECT_EQ(window.FramesPresented(), before + 1);
  // Three exposes and one frame: the fourth call presents.
  for (int i = 0; i < 3; ++i) window.GetDisplayWidget()->repaint();
  EXPECT_EQ(window.FramesPresented(), before + 1);
  window.PresentFrame();
  EXPECT_EQ(window.FramesPresented(), before + 2);
  // With a rate of 1 every call presents, from the next reload on.
  window.VideoRefreshRate.store(1);
  for (int i = 0; i < 4; ++i) window.PresentFrame();
  EXPECT_EQ(window.FramesPresented(), before + 3);
  for (int i = 0; i < 3; ++i) window.PresentFrame();
  EXPECT_EQ(window.FramesPresented(), before + 6);
}

TEST_F(ShellTest, PausedFramesCarryTheGreenCaption) {
  Store([](StoredSettings& s) {
    s.MultiThreaded = 0;
    s.VideoRefreshRate = 1;
  });
  MainWindow& window = Start();
  window.OnActivateApp(true);
  window.OnCommand(Command::kPause);
  window.FrameCountdown.store(1);
  window.PresentFrame();
  const QImage* frame = window.Display().GetFrameSurface();
  ASSERT_NE(frame, nullptr);
  frame->save("/tmp/paused.png");
  int green = 0;
  for (int y = 80; y < 128; ++y) {
    for (int x = 0; x < 272; ++x) green += (frame->pixel(x, y) & 0xFFFFFF) == 0x00FF00;
  }
  EXPECT_GT(green, 30);
  // Not over the whole frame: a single centred line.
  for (int x = 0; x < 272; ++x) EXPECT_NE(frame->pixel(x, 5) & 0xFFFFFF, 0x00FF00u);
  // And what the window shows is that frame.
  EXPECT_EQ(window.Display().GetPrimarySurface()->pixel(136, 104), frame->pixel(136, 104));
}

TEST_F(ShellTest, WorkerRunsAboutOneHundredSlicesASecondWhileActive) {
  MainWindow& window = Start();
  ASSERT_TRUE(window.WorkerStarted());
  window.OnActivateApp(true);
  const uint32_t startCycles =
      Locked(window, [](ConsoleMachine& m) { return m.GetCpu().GetCycleCounter(); });
  // Per second of the time that really passed: a loaded host may return from the wait late.
  const auto startTime = std::chrono::steady_clock::now();
  const uint64_t startSlices = window.SlicesRun();
  QTest::qWait(1000);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
  const double perSecond = static_cast<double>(window.SlicesRun() - startSlices) / seconds;
  EXPECT_GE(perSecond, 80.0);
  EXPECT_LE(perSecond, 110.0);
  EXPECT_NE(Locked(window, [](ConsoleMachine& m) { return m.GetCpu().GetCycleCounter(); }),
            startCycles);
  // Inactive: no slice runs.
  window.OnActivateApp(false);
  QTest::qWait(100);
  const uint64_t idle = window.SlicesRun();
  QTest::qWait(300);
  EXPECT_EQ(window.SlicesRun(), idle);
}

// The invalid-instruction box from the worker and, with MultiThreaded 0, from the idle
// passes on the user-interface thread; each box runs an event loop of its own, as a real
// box does.
class InvalidInstruction : public ShellTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(InvalidInstruction, AsksAndCancelResets) {
  Store([](StoredSettings& s) { s.MultiThreaded = GetParam(); });
  // At 0x8123 the invalid sequence ED 77: JR +1; ED 77; JR $.
  const std::string path =
      WriteFile("trap.rom", CartridgeWithCode({0x18, 0x01, 0x00, 0xED, 0x77, 0x18, 0xFE}));
  std::vector<std::string> traps;
  presenter.nestedLoopMs = 5;
  presenter.answer = [&traps](const ShownBox& box) {
    if (box.kind != MessageKind::OkCancel) return kButtonNo;
    traps.push_back(box.text);
    return traps.size() == 1 ? kButtonCancel : kButtonOk;
  };
  MainWindow& window = Start({path});
  EXPECT_EQ(window.WorkerStarted(), GetParam() != 0);
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return traps.size() >= 2; }));
  const std::string expected =
      "Invalid Z80 instruction encountered:  77 [PC= 8123]\n\nClick OK to continue or CANCEL to "
      "reset.";
  EXPECT_EQ(traps[0], expected);
  // Cancel reset the machine, so the program met its sequence a second time; OK went on into
  // the loop after it.
  EXPECT_EQ(traps[1], expected);
  QTest::qWait(100);
  EXPECT_EQ(traps.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Threads, InvalidInstruction, testing::Values(1u, 0u),
                         [](const auto& info) {
                           return std::string(info.param != 0 ? "Worker" : "IdlePasses");
                         });

TEST_F(ShellTest, WithoutTrappingInvalidSequencesRunOnSilently) {
  Store([](StoredSettings& s) { s.TrapInvalidOps = 0; });
  // ED 77; JR back.
  MainWindow& window = Start({WriteFile("trap.rom", CartridgeWithCode({0xED, 0x77, 0x18, 0xFC}))});
  const size_t boxes = presenter.shown.size();
  window.OnActivateApp(true);
  QTest::qWait(300);
  EXPECT_EQ(presenter.shown.size(), boxes);
}

TEST_F(ShellTest, ClosingWhileTheSheetIsOpenWaitsForTheSheet) {
  MainWindow& window = Start();
  bool visibleAfterClose = false;
  window.showPropertiesSheet = [&](MainWindow& w, int) {
    w.close();
    visibleAfterClose = w.isVisible();
  };
  window.OnCommand(Command::kProperties);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
  EXPECT_TRUE(fs::exists(home.SettingsFile()));
}

// A drop follows the Open sequence: the emulation stands still and is silent while its box
// is open, and the sound comes back afterwards unless paused.
TEST_F(ShellTest, DroppedCartridgeLoadsAndResetsAndABadOneIsRefused) {
  MainWindow& window = Start();
  window.OnActivateApp(true);
  SoundMix& sound = window.Machine().GetSoundMix();
  ASSERT_EQ(sound.IsSoundOn(), 1);
  const auto drop = [&window](const std::string& path) {
    EXPECT_TRUE(window.OnDropFiles({QUrl::fromLocalFile(QString::fromStdString(path))}));
  };
  EXPECT_FALSE(window.OnDropFiles({QUrl("https://example.org/a.rom")}));
  const std::string bad = WriteFile("bad.rom", "not a cartridge");
  std::vector<int> soundDuringBox;
  presenter.nestedLoopMs = 5;
  presenter.answer = [&](const ShownBox&) {
    soundDuringBox.push_back(sound.IsSoundOn());
    const uint64_t slices = window.SlicesRun();
    QTest::qWait(60);
    EXPECT_EQ(window.SlicesRun(), slices);
    return kButtonOk;
  };
  drop(bad);
  ASSERT_TRUE(WaitFor([&] { return !soundDuringBox.empty(); }));
  EXPECT_EQ(presenter.shown.back().text,
            Refused(bad, "It has no cartridge header: it starts with 6E 6F, not AA 55 or 55 AA."));
  EXPECT_EQ(soundDuringBox, std::vector<int>{0});
  EXPECT_EQ(sound.IsSoundOn(), 1);
  window.OnCommand(Command::kPause);
  drop(bad);
  ASSERT_TRUE(WaitFor([&] { return soundDuringBox.size() == 2; }));
  EXPECT_EQ(sound.IsSoundOn(), 0);
  window.OnCommand(Command::kPause);
  drop(ZW_BIN_DIR "/demo.rom");
  EXPECT_TRUE(WaitFor([&] {
    return Locked(window, [](ConsoleMachine& m) { return m.GetCartridgeLength(); }) > 0;
  }));
  // A bank-switched image is taken as well.
  drop(ZW_TESTDATA_DIR "/roms/megabanks_128k.rom");
  EXPECT_TRUE(WaitFor([&] {
    return Locked(window, [](ConsoleMachine& m) { return m.GetCartridgeBanks(); }) == 8;
  }));
}

// The stored mode is applied by running its command; 3, never written by the program, runs
// the full-screen toggle, which from a window not in full screen ends in Normal.
TEST_F(ShellTest, AStoredFullScreenModeStartsInNormal) {
  Store([](StoredSettings& s) { s.DisplayMode = 3; });
  MainWindow& window = Start();
  EXPECT_EQ(window.displayMode.load(), DisplayMode::Normal);
  EXPECT_FALSE(window.Display().IsFullScreenArrangement());
  EXPECT_EQ(window.ClientSize(), QSize(272, 208));
  EXPECT_NE(window.geometry(), window.screen()->geometry());
  EXPECT_TRUE(window.menuBar()->isVisible());
  window.close();
  EXPECT_EQ(Stored().DisplayMode, 0);
}

// One accelerator, Alt+Enter, for both Enter keys.
TEST_F(ShellTest, AltWithEitherEnterKeyTogglesFullScreen) {
  MainWindow& window = Start();
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Return, Qt::AltModifier}, {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier}};
  for (const auto& [key, modifiers] : keys) {
    SCOPED_TRACE(key);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, modifiers);
    EXPECT_EQ(window.displayMode.load(), DisplayMode::FullScreen);
    window.OnCommand(Command::kFullScreen);
    EXPECT_EQ(window.displayMode.load(), DisplayMode::Normal);
  }
}

// Another application active: no slices; back: the emulation goes on where it stood.
TEST_F(ShellTest, ReactivationResumesWithoutAReset) {
  MainWindow& window = Start({ZW_BIN_DIR "/demo.rom"});
  const auto cycles = [&] {
    return Locked(window, [](ConsoleMachine& m) { return m.GetCpu().GetCycleCounter(); });
  };
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > 20; }));
  window.OnActivateApp(false);
  QTest::qWait(100);
  const uint32_t before = cycles();
  const uint64_t slices = window.SlicesRun();
  QTest::qWait(200);
  EXPECT_EQ(window.SlicesRun(), slices);
  EXPECT_EQ(cycles(), before);
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > slices + 5; }));
  // A reset would have started the counter again from 0.
  EXPECT_GT(cycles(), before + 5 * MainWindow::kLockedSliceCycles);
}

}  // namespace
