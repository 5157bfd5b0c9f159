// SPDX-License-Identifier: MIT
// The Input Devices page and the key-capture window, driven through the Input devices
// command on the real widgets, with scripted joysticks.
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "frontends/desktop/dialogs/input_devices_page.h"
#include "frontends/desktop/dialogs/key_trap_window.h"
#include "frontends/desktop/dialogs/properties_sheet.h"
#include "host/input/key_map.h"
#include "tests/frontends/desktop/dialog_test_support.h"
#include "tests/host/input/fakes.h"

namespace {

// R is in neither controller's default map.
constexpr uint32_t kXkbR = 27;

// Keeps the list's order, so comparing the result checks the order of the items as well as their
// texts.
QStringList Items(QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// The user picks the item with this text.
void Choose(QComboBox* list, const QString& text) {
  ASSERT_NE(list, nullptr);
  // findText gives -1 for a missing text. Setting that index would silently clear the selection,
  // so the test fails here instead.
  const int index = list->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  list->setCurrentIndex(index);
}

// The modifiers go into both events, so a key can be sent as if Alt were held without sending Alt
// itself. The key is recognisable only by its native code, as Qt's own key is left unknown.
void Press(QWidget* window, uint32_t xkbCode, Qt::KeyboardModifiers modifiers = {}) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, xkbCode, 0, 0);
  QApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, modifiers, xkbCode, 0, 0);
  QApplication::sendEvent(window, &release);
}

// A keyboard entry in the form the page stores it: no joystick button, the virtual key, and the
// scan code packed together with the extended flag.
KeyMapEntry Key(uint8_t virtualKey, uint8_t scanCode, bool extended = false) {
  return {KeyMapEntry::kKeyboard, KeyMapEntry::kNoButton, virtualKey,
          MakeKeyData(scanCode, extended)};
}
// Both numbers count from 0 while the texts count from 1, so Button(0, 1) is shown as "Joystick 1,
// Button 2". The key fields are 0.
KeyMapEntry Button(int32_t joystick, int32_t button) {
  return {joystick, button, 0, 0};
}

// ResetKeyMap fills a map passed to it; this wraps it so that a default map can stand in an
// expectation.
KeyMap DefaultMap(int controller) {
  KeyMap map;
  ResetKeyMap(controller, map);
  return map;
}

// The fixture puts scripted joysticks behind the real sheet. A test usually sets the
// configuration, drives the page inside WithPage and then reads window.Input() once the sheet has
// closed.
class InputDevicesTest : public DialogTest {
 protected:
  // Device 1 fails its capability query and so must be left out of the lists, which then hold
  // "Joystick 1" and "Joystick 3" with a gap in the numbers. The differing button counts, 4 and 2,
  // show whether the button list follows the chosen device.
  InputDevicesTest() {
    joysticks.devices[0].caps.buttonCount = 4;
    joysticks.devices[1].capsFail = true;
    joysticks.devices[2].caps.buttonCount = 2;
  }

  MainWindow& StartWithJoysticks() {
    MainWindow& window = Start();
    // The Input devices command opens the sheet through this hook, so replacing it is enough to
    // hand the page the fake devices. The lambda refers to the fixture's joysticks, which must
    // live as long as the hook can be called.
    window.showPropertiesSheet = [this](MainWindow& w, int page) {
      ShowPropertiesSheet(w, page, joysticks);
    };
    return window;
  }
  // Sets the window's configuration as stored settings would have it.
  static void Configure(MainWindow& window, const std::function<void(HostInput&)>& change) {
    // The configuration belongs to a running window, so it is changed only while the emulation is
    // locked.
    window.LockEmulation();
    change(window.Input());
    window.UnlockEmulation();
  }
  // Opens the page with `steps`: the first gets the page (its sheet closes after it), the
  // others the windows it opens.
  void WithPage(MainWindow& window, const std::function<void(PropertiesSheet*, QWidget*)>& body,
                std::vector<ModalDriver::Step> more = {}) {
    // Capturing body by reference is fine because the steps run inside RunCommand, before this
    // function returns.
    std::vector<ModalDriver::Step> steps{[&](QWidget* modal) {
      auto* sheet = qobject_cast<PropertiesSheet*>(modal);
      ASSERT_NE(sheet, nullptr);
      body(sheet, sheet->GetInputDevicesPage());
    }};
    for (auto& step : more) steps.push_back(std::move(step));
    // Taken before the call, since the vector is moved from in the same expression that uses the
    // count. Comparing it with the result catches a window that never opened.
    const size_t expected = steps.size();
    EXPECT_EQ(RunCommand(window, Command::kInputDevices, std::move(steps)), expected);
  }

  FakeJoysticks joysticks;
};

// Most lookups are for combo boxes, so that is the default type; buttons and spin boxes are named
// at the call.
template <typename T = QComboBox>
T* On(QWidget* page, int id) {
  return Control<T>(page, id);
}

// Walks one sheet through a series of choices, each building on the one before, so the order of
// the blocks matters.
TEST_F(InputDevicesTest, ListsFollowTheSourceAndTheSelectedEntry) {
  MainWindow& window = StartWithJoysticks();
  const KeyMap before = window.Input().keyMaps[0];
  WithPage(window, [&](PropertiesSheet* sheet, QWidget* page) {
    SaveScreenshot(sheet, "sheet_input_devices.png");
    const QStringList devices = {"Keyboard", "Joystick 1", "Joystick 3"};
    // The two source lists and the two device lists offer the same devices.
    for (const int id : {1149, 1166, 1172, 1169}) EXPECT_EQ(Items(On(page, id)), devices) << id;
    EXPECT_EQ(On(page, 1149)->currentText(), "Keyboard");
    // The item data carries the device number rather than the row. "Joystick 3" is device 2 and
    // stands in row 2 only because device 1 is missing and the keyboard takes row 0.
    EXPECT_EQ(On(page, 1149)->itemData(2).toInt(), 2);
    QStringList inputs;
    // A hand controller's inputs.
    for (int entry = 0; entry < kHandKeyMapEntries; ++entry) {
      inputs << QString::fromStdString(GetInputName(entry));
    }
    EXPECT_EQ(Items(On(page, 1168)), inputs);
    EXPECT_EQ(On(page, 1168)->currentIndex(), 0);
    EXPECT_EQ(On(page, 1166)->currentText(), "Keyboard");
    // The key button and the joystick button list take turns: which one is visible depends on the
    // selected entry's device.
    EXPECT_TRUE(On<QPushButton>(page, 1152)->isVisible());
    EXPECT_FALSE(On(page, 1167)->isVisible());
    EXPECT_EQ(On<QPushButton>(page, 1152)->text(), "0");
    EXPECT_EQ(On<QPushButton>(page, 1153)->text(), "Num 0");
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());

    // A joystick source: no directions, "Keypad 0" selected.
    On(page, 1168)->setCurrentIndex(5);
    Choose(On(page, 1149), "Joystick 1");
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    // The hand controller has 18 inputs with the four directions last, so 14 are left once a
    // joystick drives the directions. Refilling the list also drops the selection at row 5 back to
    // the first entry.
    EXPECT_EQ(Items(On(page, 1168)), inputs.mid(0, 14));
    EXPECT_EQ(On(page, 1168)->currentIndex(), 0);

    Choose(On(page, 1168), "Left fire button");
    EXPECT_EQ(On<QPushButton>(page, 1152)->text(), "Tab");
    Choose(On(page, 1166), "Joystick 1");
    EXPECT_FALSE(On<QPushButton>(page, 1152)->isVisible());
    EXPECT_TRUE(On(page, 1167)->isVisible());
    EXPECT_EQ(Items(On(page, 1167)), (QStringList{"Joystick Button 1", "Joystick Button 2",
                                                  "Joystick Button 3", "Joystick Button 4"}));
    // The preset button of the left fire entry.
    EXPECT_EQ(On(page, 1167)->currentText(), "Joystick Button 1");
    Choose(On(page, 1167), "Joystick Button 3");
    // Another entry shows its own device; coming back shows the joystick button again.
    Choose(On(page, 1168), "Keypad 5");
    EXPECT_EQ(On(page, 1166)->currentText(), "Keyboard");
    EXPECT_EQ(On<QPushButton>(page, 1152)->text(), "5");
    Choose(On(page, 1168), "Left fire button");
    EXPECT_EQ(On(page, 1167)->currentText(), "Joystick Button 3");
    // Joystick 3 has two buttons.
    Choose(On(page, 1166), "Joystick 3");
    // The entry holds button index 2, which a joystick with two buttons (0 and 1) can't show, so
    // nothing is selected.
    EXPECT_EQ(On(page, 1167)->count(), 2);
    EXPECT_EQ(On(page, 1167)->currentIndex(), -1);
    // Going back restores nothing by hand, yet index 2 is expected in the stored entry below, so
    // the detour through the smaller joystick must not lose it.
    Choose(On(page, 1166), "Joystick 1");
    EXPECT_EQ(window.Input().joystickSources[0], -1);  // nothing before OK
    Click(sheet->OkButton());
  });
  EXPECT_TRUE(presenter.shown.empty());
  // The source is stored as a device number, 0 for "Joystick 1"; the keyboard is -1.
  EXPECT_EQ(window.Input().joystickSources[0], 0);
  KeyMap expected = before;
  expected[kInputLeftFire].device = 0;
  // Button index 2 is "Joystick Button 3". Only device and button differ from the old entry, so
  // its key stays Tab underneath.
  expected[kInputLeftFire].button = 2;
  // The direction entries keep their keys.
  EXPECT_EQ(window.Input().keyMaps[0], expected);
}

TEST_F(InputDevicesTest, AMissingJoystickShowsNoSourceAndItsEntriesTakeTheKeyboard) {
  MainWindow& window = StartWithJoysticks();
  // Device 1 is the one whose capabilities can't be read, so both the source and the Keypad 0
  // entry point at a joystick the page doesn't list.
  Configure(window, [](HostInput& input) {
    input.joystickSources[0] = 1;
    input.keyMaps[0][0] = Button(1, 0);
  });
  WithPage(window, [&](PropertiesSheet* sheet, QWidget* page) {
    EXPECT_EQ(On(page, 1149)->currentIndex(), -1);
    // The source still counts as a joystick although it can't be shown, so the directions stay out
    // of the list.
    EXPECT_EQ(On(page, 1168)->count(), 14);
    // The device list keeps its selection, none just after filling; the entry takes the
    // keyboard.
    EXPECT_EQ(On(page, 1166)->currentIndex(), -1);
    EXPECT_TRUE(On<QPushButton>(page, 1152)->isVisible());
    Click(sheet->OkButton());
  });
  // OK must not turn an unlisted source into the keyboard: the stored number survives, while the
  // entry's device does change.
  EXPECT_EQ(window.Input().joystickSources[0], 1);
  EXPECT_EQ(window.Input().keyMaps[0][0].device, KeyMapEntry::kKeyboard);
  // Only the device was switched; the button number from Button(1, 0) is left in place.
  EXPECT_EQ(window.Input().keyMaps[0][0].button, 0);
}

// Each controller starts with a changed source and a changed entry, one a key and one a joystick
// button, so a reset that missed either controller or either kind would show.
TEST_F(InputDevicesTest, DefaultsRestoreBothControllers) {
  MainWindow& window = StartWithJoysticks();
  Configure(window, [](HostInput& input) {
    input.joystickSources = {0, 2};
    input.keyMaps[0][5] = Key(0x52, 0x13);
    input.keyMaps[1][13] = Button(2, 1);
  });
  WithPage(window, [&](PropertiesSheet* sheet, QWidget* page) {
    EXPECT_EQ(On(page, 1172)->currentText(), "Joystick 3");
    // This one button resets both controllers, and only on the page; the window's configuration
    // changes at OK.
    Click(On<QPushButton>(page, 1022));
    for (const int id : {1149, 1172}) EXPECT_EQ(On(page, id)->currentText(), "Keyboard");
    for (const int id : {1168, 1171}) {
      // Back to 18 entries, since with the keyboard as source the directions are listed again.
      EXPECT_EQ(On(page, id)->count(), 18);
      EXPECT_EQ(On(page, id)->currentText(), "Keypad 0");
    }
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    Click(sheet->OkButton());
  });
  EXPECT_TRUE(presenter.shown.empty());
  // -1 stands for the keyboard in both ports.
  EXPECT_EQ(window.Input().joystickSources, (std::array<int32_t, 2>{-1, -1}));
  EXPECT_EQ(window.Input().keyMaps[0], DefaultMap(0));
  EXPECT_EQ(window.Input().keyMaps[1], DefaultMap(1));
}

// The controller types per port (the Roller Controller in both), the inputs each type
// lists, and the spinner keys' rate, applied together.
TEST_F(InputDevicesTest, TypesListTheirInputsAndTheRollerTakesBothPorts) {
  MainWindow& window = StartWithJoysticks();
  WithPage(window, [&](PropertiesSheet* sheet, QWidget* page) {
    const QStringList types = {"Hand controller", "Super Action Controller", "Roller Controller",
                               "Driving controller", "None"};
    EXPECT_EQ(Items(On(page, 1180)), types);
    EXPECT_EQ(On(page, 1180)->currentText(), "Hand controller");
    // 4 is the default rate, and it is what the defaults button must bring back at the end.
    EXPECT_EQ(On<QSpinBox>(page, 1182)->value(), 4);

    Choose(On(page, 1180), "Super Action Controller");
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    const QStringList inputs = Items(On(page, 1168));
    // 18 inputs shared with the hand controller plus four of its own, which start at index 18.
    EXPECT_EQ(inputs.size(), 22);
    EXPECT_EQ(inputs.mid(18),
              (QStringList{"Purple button", "Blue button", "Spinner left", "Spinner right"}));
    Choose(On(page, 1168), "Purple button");
    EXPECT_EQ(On<QPushButton>(page, 1152)->text(), "Q");
    Choose(On(page, 1168), "Spinner right");
    EXPECT_EQ(On<QPushButton>(page, 1152)->text(), ".");

    Choose(On(page, 1181), "Roller Controller");
    // Only the second port was set; the first follows, because the Roller Controller can't be in
    // one port alone.
    EXPECT_EQ(On(page, 1180)->currentText(), "Roller Controller");
    EXPECT_EQ(Items(On(page, 1168)).mid(18), (QStringList{"Spinner left", "Spinner right"}));
    EXPECT_EQ(Items(On(page, 1171)).mid(18), (QStringList{"Spinner left", "Spinner right"}));
    Choose(On(page, 1180), "Driving controller");
    // Leaving the Roller Controller in one port can't leave it in the other, so that one falls
    // back to the hand controller.
    EXPECT_EQ(On(page, 1181)->currentText(), "Hand controller");
    EXPECT_EQ(Items(On(page, 1168)).mid(18),
              (QStringList{"Pedal", "Spinner left", "Spinner right"}));
    EXPECT_EQ(On(page, 1171)->count(), 18);
    // A joystick source: no directions, the type's inputs still there.
    Choose(On(page, 1149), "Joystick 1");
    // Without the four directions the type's own inputs move up from index 18 to 14.
    EXPECT_EQ(Items(On(page, 1168)).mid(14),
              (QStringList{"Pedal", "Spinner left", "Spinner right"}));
    Choose(On(page, 1149), "Keyboard");
    On<QSpinBox>(page, 1182)->setValue(9);
    EXPECT_EQ(window.Input().controllerTypes[0], ControllerType::Hand) << "nothing before OK";
    Click(sheet->OkButton());
  });
  EXPECT_TRUE(presenter.shown.empty());
  EXPECT_EQ(window.Input().controllerTypes,
            (std::array<ControllerType, 2>{ControllerType::Driving, ControllerType::Hand}));
  EXPECT_EQ(window.Input().spinnerRate, 9u);

  // A second opening shows that the page is filled from what was applied. The defaults button then
  // has to reset the types and the rate as well as the keys.
  WithPage(window, [&](PropertiesSheet* sheet, QWidget* page) {
    EXPECT_EQ(On(page, 1180)->currentText(), "Driving controller");
    EXPECT_EQ(On<QSpinBox>(page, 1182)->value(), 9);
    Click(On<QPushButton>(page, 1022));
    EXPECT_EQ(On(page, 1180)->currentText(), "Hand controller");
    EXPECT_EQ(On<QSpinBox>(page, 1182)->value(), 4);
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.Input().controllerTypes,
            (std::array<ControllerType, 2>{ControllerType::Hand, ControllerType::Hand}));
  EXPECT_EQ(window.Input().spinnerRate, 4u);
}

// One configuration and the talk it should cause on OK: setup prepares the input, answers are
// given to the boxes in order, and boxes lists each expected text with its kind.
struct ConflictCase {
  const char* name;
  std::function<void(HostInput&)> setup;
  std::vector<int> answers;
  std::vector<std::pair<std::string, MessageKind>> boxes;
  // True when OK goes through and closes the sheet, false when it stays open for a correction.
  bool applied;
};

// Joins the joystick fixture with the table of cases, so that one test body serves them all.
class Conflicts : public InputDevicesTest, public testing::WithParamInterface<ConflictCase> {};

TEST_P(Conflicts, AreAskedOrToldWithTheirTexts) {
  const ConflictCase& c = GetParam();
  MainWindow& window = StartWithJoysticks();
  // The conflict is put straight into the configuration, so the page finds it at OK without any
  // edit having been made on it.
  Configure(window, c.setup);
  presenter.answers.assign(c.answers.begin(), c.answers.end());
  bool closed = false;
  WithPage(window, [&](PropertiesSheet* sheet, QWidget*) {
    // Another tab is brought to the front first, so that a refused OK has to switch back to the
    // Input Devices page by itself.
    sheet->Tabs()->setCurrentIndex(0);
    Click(sheet->OkButton());
    // Noted inside the step, while it still tells whether OK alone closed the sheet.
    closed = !sheet->isVisible();
    if (!closed) {
      EXPECT_EQ(sheet->Tabs()->currentWidget(), sheet->GetInputDevicesPage());
    }
  });
  std::vector<std::pair<std::string, MessageKind>> boxes;
  // Just text and kind are compared, and the order counts: a missing, extra or swapped box fails
  // the case.
  for (const ShownBox& box : presenter.shown) boxes.emplace_back(box.text, box.kind);
  EXPECT_EQ(boxes, c.boxes);
  EXPECT_EQ(closed, c.applied);
}

// Yes means going back to fix it, so it keeps the sheet open; No accepts the setting.
const std::string kSameJoystick =
    "Both primary and secondary hand controller joystick emulation are set to use the same "
    "joystick input device.  This will cause problems in games where both joysticks are active "
    "simultaneously.  Do you want to fix this now?";
// The text names the entry on each side, here the ones ROnKeypad1And2 sets.
const std::string kRInBoth =
    "The \"R\" keyboard key is mapped for both the primary and secondary hand controllers "
    "(Primary: \"Keypad 1\", Secondary: \"Keypad 2\").  This will cause problems in games where "
    "both hand controllers are active simultaneously.  Do you want to fix this now?";

// Entries 1 and 2 are "Keypad 1" and "Keypad 2". R is free in both default maps, so this is the
// only conflict it makes.
void ROnKeypad1And2(HostInput& input) {
  input.keyMaps[0][1] = Key(0x52, 0x13);
  input.keyMaps[1][2] = Key(0x52, 0x13);
}

// A key or button used twice within one controller is refused outright with an OK box. The same
// one used by both controllers is only asked about, and No lets it through. The last argument
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Page, Conflicts,
    testing::Values(
        ConflictCase{
            "KeyInBothNo", ROnKeypad1And2, {kButtonNo}, {{kRInBoth, MessageKind::YesNo}}, true},
        ConflictCase{
            "KeyInBothYes", ROnKeypad1And2, {kButtonYes}, {{kRInBoth, MessageKind::YesNo}}, false},
        ConflictCase{"KeyTwiceInPrimary",
                     [](HostInput& input) { input.keyMaps[0][3] = input.keyMaps[0][13]; },
                     {},
                     {{"The \"Space\" keyboard key is mapped twice in the Primary hand controller "
                       "as \"Keypad 3\" and \"Right fire button\".  Please resolve this collision "
                       "by remapping one of the keys.",
                       MessageKind::Ok}},
                     false},
        ConflictCase{"ButtonTwiceInSecondary",
                     [](HostInput& input) {
                       // Device 0 and button 1 appear in the message as "Joystick 1, Button 2".
                       input.keyMaps[1][0] = Button(0, 1);
                       input.keyMaps[1][5] = Button(0, 1);
                     },
                     {},
                     {{"\"Joystick 1, Button 2\" is mapped twice in the Secondary hand controller "
                       "as \"Keypad 0\" and \"Keypad 5\".   Please resolve this collision by "
                       "remapping one of the keys.",
                       MessageKind::Ok}},
                     false},
        ConflictCase{"ButtonInBothNo",
                     [](HostInput& input) {
                       // Entries 12 and 13 are the left and right fire buttons. They belong to
                       // different controllers, so this is a question and not a refusal.
                       input.keyMaps[0][12] = Button(0, 0);
                       input.keyMaps[1][13] = Button(0, 0);
                     },
                     {kButtonNo},
                     {{"\"Joystick 1, Button 1\" is mapped for both the primary and secondary "
                       "hand controllers (Primary: \"Left fire button\", Secondary: \"Right fire "
                       "button\").  This will cause problems in games where both hand controllers "
                       "are active simultaneously.  Do you want to fix this now?",
                       MessageKind::YesNo}},
                     true},
        ConflictCase{"SameJoystickYes",
                     [](HostInput& input) {
                       // Both ports take their directions from device 0, while the key maps stay
                       // at their defaults and raise nothing.
                       input.joystickSources = {0, 0};
                     },
                     {kButtonYes},
                     {{kSameJoystick, MessageKind::YesNo}},
                     false},
        // Asked before any key; No lets the key checks run.
        ConflictCase{"SameJoystickNoThenKey",
                     [](HostInput& input) {
                       // Two conflicts at once need two answers: the first No settles the joystick
                       // question, the second the one about R. A Yes to the first would end the
                       // check there, as in the case above.
                       input.joystickSources = {0, 0};
                       ROnKeypad1And2(input);
                     },
                     {kButtonNo, kButtonNo},
                     {{kSameJoystick, MessageKind::YesNo}, {kRInBoth, MessageKind::YesNo}},
                     true},
        // The directions are checked while a joystick drives them and they are not listed.
        ConflictCase{"DirectionKeyWhileJoystickDriven",
                     [](HostInput& input) {
                       input.joystickSources[0] = 0;
                       // Copies the Up key onto "Keypad 8". With the joystick as source the page
                       // doesn't list "Joy Up", yet its key still takes part in the check.
                       input.keyMaps[0][8] = input.keyMaps[0][kInputUp];
                     },
                     {},
                     {{"The \"Up\" keyboard key is mapped twice in the Primary hand controller as "
                       "\"Keypad 8\" and \"Joy Up\".  Please resolve this collision by remapping "
                       "one of the keys.",
                       MessageKind::Ok}},
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// The capture window is opened five times from one sheet, once for each key in the table, and the
// results go into entries 0 to 4.
TEST_F(InputDevicesTest, KeyCaptureStoresTheKeyAndIgnoresTheSystemAndLockKeys) {
  MainWindow& window = StartWithJoysticks();
  struct Captured {
    uint32_t xkbCode;
    const char* name;
    int32_t keyCode;
    int32_t keyData;
  };
  // Each row gives the X code sent, the name the button should show, and the virtual key and key
  // data that should be stored. Esc is included to show that it is caught like other keys and
  // doesn't cancel the window.
  const Captured keys[] = {{kXkbR, "R", 0x52, MakeKeyData(0x13, false)},
                           {9, "Esc", 0x1B, MakeKeyData(0x01, false)},
                           {84, "Num 5", 0x65, MakeKeyData(0x4C, false)},
                           {105, "Right Ctrl", 0x11, MakeKeyData(0x1D, true)},
                           {133, "Left Super", 0x5B, MakeKeyData(0x5B, true)}};
  // Caps Lock, Num Lock, Scroll Lock, Pause, Alt, Right Alt, F10, a code not in the table.
  const uint32_t ignored[] = {66, 77, 78, 127, 64, 108, 76, 250};
  std::vector<std::string> shown;
  std::vector<ModalDriver::Step> traps;
  for (const Captured& key : keys) {
    // key refers to an element of keys, which outlives the loop, so the step can use it later. Its
    // address also tells which step is the first.
    traps.push_back([&](QWidget* modal) {
      auto* trap = qobject_cast<KeyTrapWindow*>(modal);
      ASSERT_NE(trap, nullptr);
      if (&key == &keys[0]) {
        SaveScreenshot(trap, "key_trap_window.png");
        EXPECT_EQ(trap->windowTitle(), "Keyboard Key Detection");
        EXPECT_EQ(trap->size(), QSize(300, 100));
        EXPECT_TRUE(trap->isModal());
        // The parent has to be the sheet, so that the capture window is modal above it.
        EXPECT_EQ(trap->parentWidget(), window.findChild<PropertiesSheet*>());
        // None of these may close the window or be taken as the key; the same window must still
        // catch R afterwards.
        for (const uint32_t code : ignored) {
          Press(trap, code);
          EXPECT_TRUE(trap->isVisible()) << code;
        }
        // The same R that is accepted two lines on is ignored while Alt is held.
        Press(trap, kXkbR, Qt::AltModifier);
        EXPECT_TRUE(trap->isVisible());
      }
      // One accepted press is enough: the window closes by itself, with no button to confirm.
      Press(trap, key.xkbCode);
      EXPECT_FALSE(trap->isVisible()) << key.name;
    });
  }
  WithPage(
      window,
      [&](PropertiesSheet* sheet, QWidget* page) {
        for (int entry = 0; entry < int(std::size(keys)); ++entry) {
          Choose(On(page, 1168), QString::fromStdString(GetInputName(entry)));
          // The click returns only after the capture window has closed, so the text read next is
          // already the new key's name.
          Click(On<QPushButton>(page, 1152));
          shown.push_back(On<QPushButton>(page, 1152)->text().toStdString());
        }
        Click(sheet->OkButton());
      },
      std::move(traps));
  for (int entry = 0; entry < int(std::size(keys)); ++entry) {
    EXPECT_EQ(shown[entry], keys[entry].name);
    const KeyMapEntry& stored = window.Input().keyMaps[0][entry];
    EXPECT_EQ(stored.keyCode, keys[entry].keyCode) << entry;
    // For Right Ctrl the virtual key 0x11 doesn't tell the side. The extended flag in the key data
    // does, so both values have to be stored.
    EXPECT_EQ(stored.keyData, keys[entry].keyData) << entry;
    EXPECT_EQ(stored.device, KeyMapEntry::kKeyboard);
  }
}

// Closing the window without a key is not treated as if nothing had happened: the entry keeps its
// key, but the page counts as edited.
TEST_F(InputDevicesTest, TheCloseBoxLeavesTheEntryAndThePageChanged) {
  MainWindow& window = StartWithJoysticks();
  const KeyMap before = window.Input().keyMaps[0];
  WithPage(window,
           [&](PropertiesSheet* sheet, QWidget* page) {
             // Apply must be off at the start, or its being on later would prove nothing about the
             // click.
             ASSERT_FALSE(sheet->ApplyButton()->isEnabled());
             Click(On<QPushButton>(page, 1152));
             EXPECT_EQ(On<QPushButton>(page, 1152)->text(), "0");
             EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
             Click(sheet->OkButton());
           },
           {[](QWidget* modal) {
             ASSERT_NE(qobject_cast<KeyTrapWindow*>(modal), nullptr);
             // Ends the capture through the window's close path, without sending a key.
             modal->close();
           }});
  // The whole map is compared, so OK must write back the same entries although the page was marked
  // as changed.
  EXPECT_EQ(window.Input().keyMaps[0], before);
}

// Reaches the R conflict by capturing the key twice, where the KeyInBoth cases set it in the
// configuration, so it also shows that captured keys enter the check at OK.
TEST_F(InputDevicesTest, OneKeyCapturedForBothControllersIsAskedAbout) {
  MainWindow& window = StartWithJoysticks();
  // It captures nothing, so the same step can be copied for both capture windows.
  const auto pressR = [](QWidget* modal) { Press(modal, kXkbR); };
  bool closed = false;
  WithPage(window,
           [&](PropertiesSheet* sheet, QWidget* page) {
             Choose(On(page, 1168), "Keypad 1");
             Click(On<QPushButton>(page, 1152));
             Choose(On(page, 1171), "Keypad 2");
             Click(On<QPushButton>(page, 1153));
             // The second controller has its own input list and key button, 1171 and 1153, and the
             // capture must land there and not in the first one's entry.
             EXPECT_EQ(On<QPushButton>(page, 1153)->text(), "R");
             Click(sheet->OkButton());
             closed = !sheet->isVisible();
           },
           {pressR, pressR});
  EXPECT_EQ(presenter.Texts(), std::vector<std::string>{kRInBoth});
  // No answer was queued, and the sheet is expected to close as it does after No, with both R
  // entries stored.
  EXPECT_TRUE(closed);
  EXPECT_EQ(window.Input().keyMaps[0][1], Key(0x52, 0x13));
  EXPECT_EQ(window.Input().keyMaps[1][2], Key(0x52, 0x13));
}

}  // namespace
