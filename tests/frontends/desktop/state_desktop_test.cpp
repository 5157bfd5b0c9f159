// SPDX-License-Identifier: MIT
// Save states, fast-forward and rewind in the running program (offscreen): slot 3 saved,
// played on and loaded while paused; the slot menus' dates; a refused slot; fast-forward's
// speed, picture rate and the return to real time; rewind stepping back and resuming.
#include <QAction>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/state_slots.h"
#include "host/input/physical_keys.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

constexpr uint32_t kRightKey = 114;  // xkb code of the cursor key: controller 1's Right
constexpr uint16_t kBallX = 0x1B01;  // the demo's sprite 0

class StateDesktop : public ProgramTest {
 protected:
  MainWindow& StartDemo() {
    MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/demo.rom"});
    window.OnActivateApp(true);
    return window;
  }
  // A key event of the main window, as the window system delivers it.
  static void Key(MainWindow& window, uint32_t xkbCode, bool down) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                    xkbCode, 0, 0);
    QApplication::sendEvent(window.GetDisplayWidget(), &event);
  }
  uint8_t BallX(MainWindow& window) {
    return Locked(window, [](ConsoleMachine& m) { return m.GetVideoProcessor().PeekVram(kBallX); });
  }
  std::vector<uint8_t> State(MainWindow& window) {
    return Locked(window, [](ConsoleMachine& m) { return m.SaveState(); });
  }
  static QAction* Item(MainWindow& window, int command) {
    QAction* action = window.FindAction(command);
    EXPECT_NE(action, nullptr) << command;
    return action;
  }
  // What the menus show when opened.
  static void OpenMenus(MainWindow& window) {
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) window.OnInitMenuPopup(menu);
  }
};

// The pixels where the frame surface and `picture` differ, outside the box the paused
// caption is drawn in (its text's bounds, as the display draws it, and a pixel around).
size_t DifferingOutsideCaption(const QImage& shown, const QImage& picture,
                               const std::string& caption) {
  QFont font;
  font.setStyleStrategy(QFont::NoAntialias);
  const QRect box = QFontMetrics(font)
                        .boundingRect(shown.rect(), Qt::AlignCenter | Qt::TextSingleLine,
                                      QString::fromStdString(caption))
                        .adjusted(-1, -1, 1, 1);
  size_t differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (box.contains(x, y)) continue;
      if ((shown.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF)) ++differing;
    }
  }
  return differing;
}

TEST_F(StateDesktop, SlotThreeSavedThenLoadedWhilePausedShowsTheSavedMoment) {
  MainWindow& window = StartDemo();
  Key(window, kRightKey, true);
  QTest::qWait(300);
  window.LockEmulation();
  const std::vector<uint8_t> saved = window.Machine().SaveState();
  // A loaded state is drawn whole, as it stands (the frame on the screen when it was saved
  // may be one behind it): the picture another machine shows with it.
  ConsoleMachine other;
  ASSERT_EQ(other.Initialize(), 1);
  ASSERT_TRUE(other.LoadState(saved.data(), saved.size()));
  const QImage picture = StateSlots::Picture(other.GetVideoProcessor());
  const uint8_t savedX = window.Machine().GetVideoProcessor().PeekVram(kBallX);
  window.OnCommand(Command::kSaveState + 2);
  window.UnlockEmulation();
  CartridgeDigest digest{};
  ASSERT_TRUE(window.CartridgeDigestOf(&digest));
  ASSERT_TRUE(StateSlots::Read(digest, 3).used);
  EXPECT_TRUE(std::filesystem::exists(StateSlots::PicturePath(digest, 3)));

  // Playing on, the ball moves away from where it was.
  ASSERT_TRUE(WaitFor([&] { return BallX(window) > savedX + 10; }));
  Key(window, kRightKey, false);
  window.OnCommand(Command::kPause);
  ASSERT_EQ(window.Paused.load(), 1u);
  window.OnCommand(Command::kLoadState + 2);
  // At once, not with the paused worker's next repaint.
  window.LockEmulation();
  const QImage shown = window.Display().GetFrameSurface()->copy();
  window.UnlockEmulation();
  EXPECT_EQ(DifferingOutsideCaption(shown, picture, window.PausedText), 0u)
      << "the loaded picture is shown";
  EXPECT_EQ(window.Paused.load(), 1u) << "a load while paused stays paused";
  EXPECT_EQ(BallX(window), savedX);
  const std::vector<uint8_t> loaded = State(window);
  // The sound's place too: it runs in emulated time, not with the audio device.
  EXPECT_EQ(loaded, saved);
  QTest::qWait(200);
  EXPECT_EQ(State(window), loaded) << "paused: nothing ran after the load";
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)})
      << "only the first-run question";

  // Going on from there.
  window.OnCommand(Command::kPause);
  ASSERT_TRUE(WaitFor([&] { return State(window) != loaded; }));
}

TEST_F(StateDesktop, SlotMenusShowTheDatesAndGreyWhatCannotAct) {
  {
    // Without a cartridge there is nothing to keep.
    MainWindow& bare = Start();
    OpenMenus(bare);
    for (int slot = 0; slot < StateSlots::kSlots; ++slot) {
      EXPECT_FALSE(Item(bare, Command::kSaveState + slot)->isEnabled());
      EXPECT_FALSE(Item(bare, Command::kLoadState + slot)->isEnabled());
    }
    Application::Shutdown();
  }
  MainWindow& window = StartDemo();
  window.OnCommand(Command::kSaveState + 0);
  window.OnCommand(Command::kSaveState + 9);
  CartridgeDigest digest{};
  ASSERT_TRUE(window.CartridgeDigestOf(&digest));
  OpenMenus(window);
  const auto date = [&](int slot) {
    return StateSlots::Read(digest, slot).saved.toString("yyyy-MM-dd hh:mm:ss");
  };
  EXPECT_EQ(Item(window, Command::kLoadState + 0)->text(), "Slot &1   " + date(1) + "\tF1");
  EXPECT_EQ(Item(window, Command::kSaveState + 0)->text(), "Slot &1   " + date(1) + "\tShift+F1");
  EXPECT_EQ(Item(window, Command::kLoadState + 9)->text(), "Slot 1&0   " + date(10) + "\tF10");
  EXPECT_EQ(Item(window, Command::kLoadState + 1)->text(), "Slot &2   (empty)\tF2");
  for (int slot = 0; slot < StateSlots::kSlots; ++slot) {
    const bool used = slot == 0 || slot == 9;
    EXPECT_EQ(Item(window, Command::kLoadState + slot)->isEnabled(), used) << slot;
    EXPECT_TRUE(Item(window, Command::kSaveState + slot)->isEnabled()) << slot;
  }
  // The items live in the Emulation menu's two submenus.
  QAction* item = Item(window, Command::kSaveState + 4);
  ASSERT_FALSE(item->associatedObjects().isEmpty());
  auto* submenu = qobject_cast<QMenu*>(item->associatedObjects().first());
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->title(), "Sa&ve state");
}

// How many pixels of the note's text the widget shows.
int NotePixels(DisplayWidget* widget) {
  const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) count += shown.pixel(x, y) == DisplayWidget::kNoteText;
  }
  return count;
}

TEST_F(StateDesktop, SavesLoadsAndEmptySlotsSayWhatHappenedInANoteWithoutABox) {
  MainWindow& window = StartDemo();
  DisplayWidget* widget = window.GetDisplayWidget();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(NotePixels(widget), 0);
  window.OnCommand(Command::kLoadState + 4);
  EXPECT_EQ(widget->Note(), "Slot 5 is empty");
  window.OnCommand(Command::kSaveState + 2);
  EXPECT_EQ(widget->Note(), "State saved to slot 3");
  window.OnCommand(Command::kLoadState + 2);
  EXPECT_EQ(widget->Note(), "Slot 3 loaded");
  // Over the picture, not in it: the frame the states and screenshots take has none.
  EXPECT_GT(NotePixels(widget), 20);
  window.LockEmulation();
  const QImage frame = window.Display().GetFrameSurface()->convertToFormat(QImage::Format_RGB32);
  window.UnlockEmulation();
  EXPECT_EQ(
      std::count(reinterpret_cast<const QRgb*>(frame.constBits()),
                 reinterpret_cast<const QRgb*>(frame.constBits()) + frame.width() * frame.height(),
                 DisplayWidget::kNoteText),
      0);
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{Text(StringTable::kMsgOfferAssociation)})
      << "only the first-run question, no box";
  // Gone after a while.
  ASSERT_TRUE(WaitFor([&] { return widget->Note().isEmpty(); },
                      int(DisplayWidget::kNoteTime.count()) + 1000));
  QTest::qWait(50);
  EXPECT_EQ(NotePixels(widget), 0);
}

TEST_F(StateDesktop, TheLoadStateItemsShowTheSlotsPictures) {
  MainWindow& window = StartDemo();
  window.OnCommand(Command::kSaveState + 1);
  CartridgeDigest digest{};
  ASSERT_TRUE(window.CartridgeDigestOf(&digest));
  OpenMenus(window);
  for (int slot = 0; slot < StateSlots::kSlots; ++slot) {
    EXPECT_EQ(Item(window, Command::kLoadState + slot)->icon().isNull(), slot != 1) << slot;
    EXPECT_TRUE(Item(window, Command::kSaveState + slot)->icon().isNull()) << slot;
  }
  // The icon is the picture saved beside the state, at the menu's size.
  QMenu* menu =
      qobject_cast<QMenu*>(Item(window, Command::kLoadState)->associatedObjects().first());
  ASSERT_NE(menu, nullptr);
  const int size = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
  EXPECT_GE(size, 40);
  const QIcon icon = Item(window, Command::kLoadState + 1)->icon();
  const QImage saved = StateSlots::ReadPicture(digest, 2);
  ASSERT_EQ(saved.size(), QSize(136, 104));
  EXPECT_EQ(icon.pixmap(saved.size()).toImage().convertToFormat(QImage::Format_RGB32),
            saved.convertToFormat(QImage::Format_RGB32));
  // Shown whole, its shape kept.
  EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size * 104 / 136));

  // A picture that is not one (or is far too large) gives no icon, and the slot still loads.
  WriteFile(StateSlots::PicturePath(digest, 2), "not a picture");
  OpenMenus(window);
  EXPECT_TRUE(Item(window, Command::kLoadState + 1)->icon().isNull());
  EXPECT_TRUE(Item(window, Command::kLoadState + 1)->isEnabled());
  QImage huge(2000, 2000, QImage::Format_RGB32);
  huge.fill(Qt::red);
  ASSERT_TRUE(huge.save(QString::fromStdString(StateSlots::PicturePath(digest, 2)), "PNG"));
  OpenMenus(window);
  EXPECT_TRUE(Item(window, Command::kLoadState + 1)->icon().isNull());
}

TEST_F(StateDesktop, ASaveThatFailsSaysWhyInABox) {
  MainWindow& window = StartDemo();
  CartridgeDigest digest{};
  ASSERT_TRUE(window.CartridgeDigestOf(&digest));
  // A file where the cartridge's directory of slots should be.
  const std::string directory = StateSlots::Directory(digest);
  std::filesystem::create_directories(std::filesystem::path(directory).parent_path().parent_path());
  WriteFile(directory.substr(0, directory.size() - 1), "in the way");
  window.OnCommand(Command::kSaveState + 6);
  ASSERT_EQ(presenter.shown.size(), 2u);
  EXPECT_EQ(presenter.shown[1].kind, MessageKind::Error);
  EXPECT_EQ(presenter.shown[1].text.rfind("The state could not be saved in slot 7. ", 0), 0u)
      << presenter.shown[1].text;
  EXPECT_TRUE(window.GetDisplayWidget()->Note().isEmpty());
}

TEST_F(StateDesktop, ARefusedSlotSaysWhyAndChangesNothing) {
  MainWindow& window = StartDemo();
  window.OnCommand(Command::kSaveState + 4);
  CartridgeDigest digest{};
  ASSERT_TRUE(window.CartridgeDigestOf(&digest));
  std::string bytes = ReadFile(StateSlots::StatePath(digest, 5));
  bytes[bytes.size() / 2] ^= 0x20;
  WriteFile(StateSlots::StatePath(digest, 5), bytes);
  window.OnCommand(Command::kPause);
  const std::vector<uint8_t> before = State(window);
  window.OnCommand(Command::kLoadState + 4);
  EXPECT_EQ(presenter.Texts(),
            (std::vector<std::string>{Text(StringTable::kMsgOfferAssociation),
                                      "The state of slot 5 could not be loaded. It is damaged: "
                                      "its checksum does not match its contents."}));
  EXPECT_EQ(State(window), before);
  EXPECT_EQ(window.Paused.load(), 1u);
}

TEST_F(StateDesktop, FastForwardRunsFasterShowsSixtyFramesASecondAndReturnsWithoutAJump) {
  Store([](StoredSettings& s) { s.VideoRefreshRate = 1; });
  MainWindow& window = StartDemo();
  QTest::qWait(300);
  ASSERT_FALSE(window.SoundMuted());
  const uint64_t behind = window.SlicesBehind();
  // Frames run and shown in a second of the time that really passed (a loaded host may
  // return from the wait late).
  const auto measure = [&](int ms) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t frames = window.FramesRun();
    const uint64_t shown = window.FramesPresented();
    QTest::qWait(ms);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return std::pair{static_cast<double>(window.FramesRun() - frames) / seconds,
                     static_cast<double>(window.FramesPresented() - shown) / seconds};
  };
  Key(window, TimeControls::kFastForwardKey, true);
  EXPECT_TRUE(window.SoundMuted());
  const auto [fastFrames, fastShown] = measure(1000);
  Key(window, TimeControls::kFastForwardKey, false);
  EXPECT_FALSE(window.SoundMuted());
  EXPECT_GE(fastFrames, 3.0 * 60) << "several times real time";
  EXPECT_LE(fastShown, 61.0) << "at most 60 frames shown a second";
  EXPECT_GE(fastShown, 20.0);
  // Back at real time at once: no burst of frames to catch up, no run of missed deadlines
  // (a deadline owed from the fast run would miss every slice until caught up; a loaded
  // host misses one now and then on its own).
  const auto [frames, shown] = measure(1000);
  EXPECT_GE(frames, 45.0);
  EXPECT_LE(frames, 70.0);
  EXPECT_LE(window.SlicesBehind() - behind, 2u);
  EXPECT_LE(shown, 70.0);
}

// Under Timer and Dynamic the frames follow the host's clock: the key does nothing there,
// rather than run the worker flat out at the same game speed.
TEST_F(StateDesktop, FastForwardIsOfferedUnderTheFixedSpeedControlOnly) {
  for (const uint32_t mode : {1u, 2u}) {
    Store([mode](StoredSettings& s) { s.NMIControlType = mode; });
    MainWindow& window = StartDemo();
    QTest::qWait(300);
    Key(window, TimeControls::kFastForwardKey, true);
    EXPECT_FALSE(window.SoundMuted()) << mode;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t frames = window.FramesRun();
    const uint64_t slices = window.SlicesRun();
    QTest::qWait(1000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double framesPerSecond = static_cast<double>(window.FramesRun() - frames) / seconds;
    const double slicesPerSecond = static_cast<double>(window.SlicesRun() - slices) / seconds;
    EXPECT_GE(framesPerSecond, 45.0) << mode;
    EXPECT_LE(framesPerSecond, 70.0) << mode;
    // Paced slices, one every 10 ms: no busy loop.
    EXPECT_LE(slicesPerSecond, 150.0) << mode;

    // Fixed from the properties sheet: the held key acts at once.
    window.LockEmulation();
    window.NMIControlType = 0;
    window.ApplyMachineOptions();
    window.UnlockEmulation();
    EXPECT_TRUE(window.SoundMuted()) << mode;
    Key(window, TimeControls::kFastForwardKey, false);
    EXPECT_FALSE(window.SoundMuted()) << mode;
    Application::Shutdown();
  }
}

TEST_F(StateDesktop, RewindStepsBackShowingEachStateAndResumesFromThere) {
  MainWindow& window = StartDemo();
  Key(window, kRightKey, true);
  QTest::qWait(1500);
  Key(window, kRightKey, false);
  QTest::qWait(200);
  const uint8_t moved = BallX(window);
  ASSERT_GT(moved, 48 + 40);
  ASSERT_GT(window.Time().Ring().Count(), 30u);

  Key(window, TimeControls::kRewindKey, true);
  EXPECT_TRUE(window.SoundMuted());
  QTest::qWait(100);
  const uint64_t frames = window.FramesRun();
  const uint64_t shown = window.FramesPresented();
  QTest::qWait(500);
  EXPECT_EQ(window.FramesRun(), frames) << "no frame runs while rewinding";
  EXPECT_GE(window.FramesPresented() - shown, 10u) << "each step is shown";
  Key(window, TimeControls::kRewindKey, false);
  EXPECT_FALSE(window.SoundMuted());
  // Resumed from there: frames run again, the ball stays where it was rewound to. Read once
  // a frame has run, as a step begun before the key's release may still come.
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > frames; }));
  const uint8_t back = BallX(window);
  EXPECT_LT(back, moved - 20) << "the ball went back along its way";
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > frames + 30; }));
  EXPECT_EQ(BallX(window), back);

  // Off, no ring is kept and the key does nothing.
  window.LockEmulation();
  window.Time().SetEnabled(false);
  window.UnlockEmulation();
  QTest::qWait(200);
  EXPECT_EQ(window.Time().Ring().Count(), 0u);
  Key(window, TimeControls::kRewindKey, true);
  const uint64_t running = window.FramesRun();
  EXPECT_TRUE(WaitFor([&] { return window.FramesRun() > running + 10; }));
  EXPECT_FALSE(window.SoundMuted());
  Key(window, TimeControls::kRewindKey, false);
}

// The keys of the slots, fast-forward and rewind are in neither default key map.
TEST(StateKeys, CollideWithNoDefaultKeyMapEntry) {
  std::vector<int32_t> chosen;
  for (int32_t f = 0x70; f <= 0x79; ++f) chosen.push_back(f);  // F1-F10
  for (const uint32_t xkb : {TimeControls::kFastForwardKey, TimeControls::kRewindKey}) {
    const PhysicalKey* key = FindKeyByXkbCode(xkb);
    ASSERT_NE(key, nullptr);
    chosen.push_back(key->virtualKey);
  }
  EXPECT_STREQ(FindKeyByXkbCode(TimeControls::kFastForwardKey)->name, "`");
  EXPECT_STREQ(FindKeyByXkbCode(TimeControls::kRewindKey)->name, "Backspace");
  for (int controller = 0; controller < 2; ++controller) {
    KeyMap map;
    ResetKeyMap(controller, map);
    for (const KeyMapEntry& entry : map) {
      EXPECT_EQ(std::count(chosen.begin(), chosen.end(), entry.keyCode), 0)
          << "controller " << controller << " key " << entry.keyCode;
    }
  }
}

}  // namespace
