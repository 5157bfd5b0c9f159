// SPDX-License-Identifier: MIT
// The program's keys on the Input Devices page: one changed there (key and modifier) and
// used, the old one doing nothing more, the menu showing the new one and the settings
// keeping it; a held key moved; a key two commands would share refused; one a controller
// has asked about. And the model's rules on their own.
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include "frontends/desktop/dialogs/input_devices_page.h"
#include "frontends/desktop/dialogs/key_trap_window.h"
#include "frontends/desktop/dialogs/properties_sheet.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/hotkeys.h"
#include "tests/frontends/desktop/dialog_test_support.h"

namespace {

// Each test changes a key on the real Input Devices page and then looks at the result from
// outside: the window's ProgramKeys table, the keys' effect, the menu text or the stored settings.
// ChangeKey runs the whole dialog, with the capture window nested inside the page, and leaves no
// sheet open. Afterwards Type sends ordinary key clicks to the window, while held keys go to the
// display widget as separate press and release events. The last test needs no window and calls the
// rules for clashes, lookup and encoding directly.
constexpr uint32_t kXkbQ = 24;
constexpr uint32_t kXkbF11 = 95;
constexpr uint32_t kXkbF1 = 67;
constexpr uint32_t kXkbSpace = 65;

// The Qt key is left unknown and the code travels as the native scan code, so a receiver can tell
// the key only by its X keycode. sendEvent runs the handlers before it returns, so a window that
// closes on the press has already closed when the release arrives.
void Press(QWidget* window, uint32_t xkbCode) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, xkbCode, 0, 0);
  QApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, xkbCode, 0, 0);
  QApplication::sendEvent(window, &release);
}

// A failed ASSERT leaves only this helper and the calling step runs on, so the text is added to
// the failure to show which item was missing.
void Choose(QComboBox* list, const QString& text) {
  ASSERT_NE(list, nullptr);
  const int index = list->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  list->setCurrentIndex(index);
}

// Keys are changed through the dialog rather than by writing the table, so the page's own checks
// on OK are part of each test.
class ProgramKeysTest : public DialogTest {
 protected:
  // On the page: `command`'s key caught as `xkbCode`, with `modifier`; then OK.
  void ChangeKey(MainWindow& window, const char* command, uint32_t xkbCode, const char* modifier,
                 bool* closed = nullptr) {
    // The first step gets the sheet. Its click on 1191 opens the capture window, so the second
    // step runs inside that click, and the key is already caught when the modifier is picked.
    std::vector<ModalDriver::Step> steps{
        [&](QWidget* modal) {
          auto* sheet = qobject_cast<PropertiesSheet*>(modal);
          ASSERT_NE(sheet, nullptr);
          QWidget* page = sheet->GetInputDevicesPage();
          SaveScreenshot(sheet, "sheet_program_keys.png");
          Choose(Control<QComboBox>(page, 1190), QString::fromUtf8(command));
          Click(Control<QPushButton>(page, 1191));
          Choose(Control<QComboBox>(page, 1192), QString::fromUtf8(modifier));
          Click(sheet->OkButton());
          // Read before the reject below, which would otherwise make a refused OK look like an
          // accepted one. The reject is needed because a refused OK leaves the sheet open and its
          // modal loop running.
          if (closed != nullptr) *closed = !sheet->isVisible();
          if (sheet->isVisible()) sheet->reject();
        },
        [xkbCode](QWidget* modal) {
          ASSERT_NE(qobject_cast<KeyTrapWindow*>(modal), nullptr);
          Press(modal, xkbCode);
        }};
    // Two windows must have been handled, the sheet and the capture window; a click that opened no
    // capture window would show up here.
    EXPECT_EQ(RunCommand(window, Command::kInputDevices, std::move(steps)), 2u);
  }
  // Sends a Qt key with modifiers, not a native code. The wait matters because Qt matches a
  // window's shortcuts only while that window is active.
  static void Type(MainWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, modifiers);
  }
};

// Paused goes 0, 0, 1, 0: the old key leaves it alone, then Ctrl+Q sets it and a second Ctrl+Q
// clears it.
TEST_F(ProgramKeysTest, PauseMovedToCtrlQIsUsedThereAndKept) {
  MainWindow& window = Start({ZW_BIN_DIR "/demo.rom"});
  ChangeKey(window, "Pause", kXkbQ, "Ctrl");
  EXPECT_EQ(window.ProgramKeys()[kHotkeyPause], (Hotkey{kXkbQ, kHotkeyCtrl}));
  Type(window, Qt::Key_Pause, Qt::NoModifier);
  EXPECT_EQ(window.Paused.load(), 0u) << "the old key does nothing";
  Type(window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(window.Paused.load(), 1u);
  Type(window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(window.Paused.load(), 0u);
  QAction* item = window.FindAction(Command::kPause);
  // The item is refreshed by hand because its text is read without opening the menu. The part
  // after the tab is what Qt shows in the shortcut column.
  window.UpdateMenuItem(item, Command::kPause);
  EXPECT_EQ(item->text(), "&Pause\tCtrl+Q");
  window.SaveSettings();
  EXPECT_EQ(Stored().ProgramKeys[kHotkeyPause], (Hotkey{kXkbQ, kHotkeyCtrl}));
}

// Press and release are sent apart here, since the state between them is what is tested; Press
// would let the key go at once.
TEST_F(ProgramKeysTest, FastForwardMovedToF11IsHeldThere) {
  MainWindow& window = Start({ZW_BIN_DIR "/demo.rom"});
  ChangeKey(window, "Fast-forward (held)", kXkbF11, "No modifier");
  QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kXkbF11, 0, 0);
  QApplication::sendEvent(window.GetDisplayWidget(), &down);
  EXPECT_TRUE(window.Time().FastForwardHeld());
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, kXkbF11, 0, 0);
  QApplication::sendEvent(window.GetDisplayWidget(), &up);
  EXPECT_FALSE(window.Time().FastForwardHeld());
  // Code 49 is the key fast-forward has by default, as the lookup in HotkeyRules shows.
  QKeyEvent grave(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 49, 0, 0);
  QApplication::sendEvent(window.GetDisplayWidget(), &grave);
  EXPECT_FALSE(window.Time().FastForwardHeld()) << "the old key does nothing";
}

// F1 without a modifier already loads state 1, so giving it to Pause makes a clash. closed starts
// as true, so a false can only have been written by the step. The whole table must equal the
// defaults afterwards, not just the Pause entry.
TEST_F(ProgramKeysTest, AKeyTwoCommandsWouldShareIsRefused) {
  MainWindow& window = Start();
  bool closed = true;
  ChangeKey(window, "Pause", kXkbF1, "No modifier", &closed);
  EXPECT_FALSE(closed);
  EXPECT_EQ(presenter.Boxes().back(),
            (std::pair<std::string, MessageKind>{
                "The \"F1\" key is the program's key for both Load state 1 and Pause.\n\nPlease "
                "choose another key for one of them.",
                MessageKind::Ok}));
  EXPECT_EQ(window.ProgramKeys(), DefaultHotkeys());
}

// Space is the primary controller's default right fire key. Yes means choosing another key, so it
// keeps the sheet open and applies nothing.
TEST_F(ProgramKeysTest, AControllersKeyIsAskedAboutAndYesRefuses) {
  MainWindow& window = Start();
  presenter.answers = {kButtonYes};
  bool closed = true;
  ChangeKey(window, "Reset", kXkbSpace, "No modifier", &closed);
  EXPECT_FALSE(closed);
  EXPECT_EQ(presenter.Boxes().back(),
            (std::pair<std::string, MessageKind>{
                "The \"Space\" key is the program's key for Reset and is also mapped as the "
                "Primary hand controller's Right fire button key.\n\nDo you want to choose "
                "another key?",
                MessageKind::YesNo}));
  EXPECT_EQ(window.ProgramKeys(), DefaultHotkeys());
  // No: kept as chosen.
  ChangeKey(window, "Reset", kXkbSpace, "No modifier", &closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(window.ProgramKeys()[kHotkeyReset], (Hotkey{kXkbSpace, 0}));
}

// The two ids matter as well as the keys, because a held command ignores modifiers and a pressed
// one does not.
TEST(HotkeyRules, ClashesAndControllerKeys) {
  const Hotkey f1{kXkbF1, 0};
  const Hotkey shiftF1{kXkbF1, kHotkeyShift};
  // F1 and Shift+F1 can serve two pressed commands side by side.
  EXPECT_FALSE(HotkeysClash(kHotkeyLoadState, f1, kHotkeySaveState, shiftF1));
  EXPECT_TRUE(HotkeysClash(kHotkeyLoadState, f1, kHotkeyPause, f1));
  // A held key acts with any modifier.
  EXPECT_TRUE(HotkeysClash(kHotkeyFastForward, f1, kHotkeySaveState, shiftF1));
  // Two commands with no key hold equal values, yet must not count as sharing one.
  EXPECT_FALSE(HotkeysClash(kHotkeyPause, Hotkey{}, kHotkeyReset, Hotkey{}));
  KeyMap map;
  ResetKeyMap(1, map);
  const KeyMapEntry& x = map[kInputRightFire];  // controller 2's X
  EXPECT_TRUE(HotkeyUsesKey(kHotkeyPause, Hotkey{53, 0}, x));
  // Alt+X for Exit leaves plain X to the controller, but Rewind is held and acts with any
  // modifier, so the same pair does collide there.
  EXPECT_FALSE(HotkeyUsesKey(kHotkeyExit, Hotkey{53, kHotkeyAlt}, x));
  EXPECT_TRUE(HotkeyUsesKey(kHotkeyRewind, Hotkey{53, kHotkeyAlt}, x));
  // The defaults clash nowhere and leave the controllers' default keys alone.
  const Hotkeys keys = DefaultHotkeys();
  KeyMap first;
  ResetKeyMap(0, first);
  for (int a = 0; a < kHotkeyCount; ++a) {
    // Starting at a + 1 compares each pair once and never a key with itself.
    for (int b = a + 1; b < kHotkeyCount; ++b) EXPECT_FALSE(HotkeysClash(a, keys[a], b, keys[b]));
    for (int i = 0; i < kKeyMapEntries; ++i) {
      EXPECT_FALSE(HotkeyUsesKey(a, keys[a], first[i])) << a << " " << i;
      EXPECT_FALSE(HotkeyUsesKey(a, keys[a], map[i])) << a << " " << i;
    }
  }
  // F1 is the default for both loading and saving a state, and Shift picks saving.
  EXPECT_EQ(FindHotkey(keys, kXkbF1, kHotkeyShift, false), kHotkeySaveState);
  // With the last argument true, fast-forward is found although Ctrl is down as well.
  EXPECT_EQ(FindHotkey(keys, 49, kHotkeyCtrl, true), kHotkeyFastForward);
  EXPECT_EQ(DecodeHotkeys(EncodeHotkeys(keys)), keys);
}

}  // namespace
