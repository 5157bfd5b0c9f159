// SPDX-License-Identifier: MIT
// The properties sheet with its Emulation and Sound pages, driven through the properties
// commands on the real widgets.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "frontends/desktop/dialogs/properties_sheet.h"
#include "host/input/key_map.h"
#include "tests/frontends/desktop/dialog_test_support.h"

namespace {

// Returns null, with a failure recorded, when the modal is not the properties sheet; WithSheet
// then skips the body.
PropertiesSheet* SheetOf(QWidget* modal) {
  auto* sheet = qobject_cast<PropertiesSheet*>(modal);
  EXPECT_NE(sheet, nullptr);
  return sheet;
}

// A page is found by its object name, made from its dialog number: 108 is "dialog108", the
// Emulation page, and 112 is the Sound page. The result is null when the sheet has no such page.
QWidget* Page(PropertiesSheet* sheet, int dialog) {
  return sheet->findChild<QWidget*>(QStringLiteral("dialog%1").arg(dialog));
}

// The user drags the slider's thumb to `position`.
void Drag(QSlider* slider, int position) {
  // With the slider held down, a change of position also sends Qt's sliderMoved signal, as a drag
  // with the mouse does. Plain setValue sends no such signal, and the tests use that difference to
  // tell a user's move from one made by the page.
  slider->setSliderDown(true);
  slider->setSliderPosition(position);
  slider->setSliderDown(false);
}

// The states come back in the order of `ids`, so a result can be compared with a vector of that
// many equal values. Each id has to exist on the page. A control also counts as disabled when a
// widget around it is.
std::vector<bool> Enabled(QWidget* page, std::initializer_list<int> ids) {
  std::vector<bool> states;
  for (const int id : ids) states.push_back(Control<QWidget>(page, id)->isEnabled());
  return states;
}

// The Emulation page's controls that follow the default checkbox 1019, among them the edit 1020
// and the slider 1006. Tests compare against five values, so a change of the list's length has to
// be carried over to them.
const std::initializer_list<int> kNmiControls = {1038, 1020, 1006, 1046, 1048};
// The Sound page's controls that follow the on and off buttons: the channel boxes 1028 to 1031,
// the module chip's 1038 and 1039, the volume slider 1056 and two more, nine in all. The number
// 1038 is in both lists, since a control's number holds within its page and not across the sheet.
const std::initializer_list<int> kVolumeControls = {1028, 1029, 1030, 1031, 1038,
                                                    1039, 1056, 1057, 1058};

class PropertiesTest : public DialogTest {
 protected:
  // Opens the sheet by `command` and runs `body` on it; the body closes it (or it is
  // cancelled after the body).
  void WithSheet(MainWindow& window, int command,
                 const std::function<void(PropertiesSheet*)>& body) {
    // RunCommand returns once the sheet has closed, so the body runs while the command is still
    // under way, and whatever follows WithSheet sees the state after closing. The count must be 1:
    // neither a missing sheet nor a second modal goes unnoticed.
    const size_t handled = RunCommand(window, command, {[&](QWidget* modal) {
                                        PropertiesSheet* sheet = SheetOf(modal);
                                        if (sheet != nullptr) body(sheet);
                                      }});
    EXPECT_EQ(handled, 1u);
  }
};

// One way of opening the sheet. `name` becomes part of the test's name, which GoogleTest limits to
// letters, digits and underscores. `audioDriver` is handed to SDL, and `titles` lists the tabs
// from left to right.
struct PageListCase {
  const char* name;
  const char* audioDriver;
  int command;
  std::vector<std::string> titles;
  std::string current;
};

class PageList : public PropertiesTest, public testing::WithParamInterface<PageListCase> {};

TEST_P(PageList, PagesStartPageAndApplyButton) {
  const PageListCase& c = GetParam();
  // Has to precede Start, where the program opens its audio. SDL fails on a driver name it does
  // not know, which is how the cases without a Sound page come about. The last argument replaces a
  // value already set in the environment.
  setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
  MainWindow& window = Start();
  WithSheet(window, c.command, [&](PropertiesSheet* sheet) {
    EXPECT_EQ(sheet->windowTitle(), "ZantorWin 97 Properties");
    std::vector<std::string> titles;
    for (int i = 0; i < sheet->Tabs()->count(); ++i) {
      titles.push_back(sheet->Tabs()->tabText(i).toStdString());
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()).toStdString(), c.current);
    // Nothing has changed yet: a page filling its controls is no change.
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    EXPECT_TRUE(sheet->OkButton()->isEnabled());
    // Another page shown for the first time fills its controls too.
    sheet->Tabs()->setCurrentIndex((sheet->Tabs()->currentIndex() + 1) % sheet->Tabs()->count());
    // The step to the next tab wraps round: from Display, index 3 of 4, it goes to (3 + 1) % 4 =
    // 0. Setting up the newly shown page must not count as a user's edit.
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    // Static, so the pictures are taken once in a run although more than one case starts on the
    // Emulation page.
    static bool pictured = false;
    if (!pictured && c.current == "Emulation") {
      pictured = true;
      sheet->Tabs()->setCurrentIndex(0);
      SaveScreenshot(sheet, "sheet_emulation.png");
      sheet->Tabs()->setCurrentIndex(1);
      SaveScreenshot(sheet, "sheet_sound.png");
    }
    Click(sheet->CancelButton());
  });
}

const std::vector<std::string> kAllPages = {"Emulation", "Sound", "Input Devices", "Display"};
// Without the Sound page the later tabs move up, so Input Devices is at index 1 here and at index
// 2 in the full list. The cases therefore compare titles and not indices.
const std::vector<std::string> kNoSoundPage = {"Emulation", "Input Devices", "Display"};

INSTANTIATE_TEST_SUITE_P(
    Sheet, PageList,
    testing::Values(
        PageListCase{"Properties", "dummy", Command::kProperties, kAllPages, "Emulation"},
        PageListCase{"SoundProperties", "dummy", Command::kSoundProperties, kAllPages, "Sound"},
        PageListCase{"InputDevices", "dummy", Command::kInputDevices, kAllPages, "Input Devices"},
        PageListCase{"DisplayProperties", "dummy", Command::kDisplayProperties, kAllPages,
                     "Display"},
        PageListCase{"NoSoundProperties", "no-such-driver", Command::kProperties, kNoSoundPage,
                     "Emulation"},
        PageListCase{"NoSoundInputDevices", "no-such-driver", Command::kInputDevices, kNoSoundPage,
                     "Input Devices"},
        PageListCase{"NoSoundDisplay", "no-such-driver", Command::kDisplayProperties, kNoSoundPage,
                     "Display"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, TheEmulationStandsStillWhileTheSheetIsOpen) {
  MainWindow& window = Start();
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > 2; }));
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    EXPECT_EQ(window.Machine().GetSoundMix().IsSoundOn(), 0);
    const uint64_t slices = window.SlicesRun();
    QTest::qWait(100);
    EXPECT_EQ(window.SlicesRun(), slices);
    Click(sheet->CancelButton());
  });
  EXPECT_EQ(window.Machine().GetSoundMix().IsSoundOn(), 1);
  // The capture takes the slice count when the lambda is made, before waiting starts, so at least
  // one slice has to run after the sheet has closed.
  EXPECT_TRUE(WaitFor([&, slices = window.SlicesRun()] { return window.SlicesRun() > slices; }));
}

TEST_F(PropertiesTest, TheEditsLeadAndTheSlidersFollowOnlyTheUser) {
  MainWindow& window = Start();
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 108);
    auto* nmi = Control<QLineEdit>(page, 1020);
    auto* nmiSlider = Control<QSlider>(page, 1006);
    auto* refresh = Control<QLineEdit>(page, 1021);
    auto* refreshSlider = Control<QSlider>(page, 1047);
    auto* defaultNmi = Control<QCheckBox>(page, 1019);
    EXPECT_EQ(nmiSlider->minimum(), 10);
    EXPECT_EQ(nmiSlider->maximum(), 80);
    EXPECT_EQ(nmiSlider->tickInterval(), 5);
    EXPECT_EQ(refreshSlider->minimum(), 1);
    EXPECT_EQ(refreshSlider->maximum(), 12);
    EXPECT_EQ(refreshSlider->tickInterval(), 1);
    EXPECT_EQ(nmi->text(), "60");
    EXPECT_EQ(refresh->text(), "1");
    EXPECT_EQ(refreshSlider->value(), 1);
    // The refresh rate's help says which way it goes.
    auto* help = page->findChild<QLabel*>(QStringLiteral("refreshHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->text().contains("every frame")) << help->text().toStdString();
    EXPECT_TRUE(help->text().contains("higher number shows fewer")) << help->text().toStdString();
    ASSERT_TRUE(defaultNmi->isChecked());
    EXPECT_EQ(Enabled(page, kNmiControls), std::vector<bool>(5, false));

    // Unticking the default enables the five NMI controls and leaves 60.
    Click(defaultNmi);
    EXPECT_EQ(Enabled(page, kNmiControls), std::vector<bool>(5, true));
    EXPECT_EQ(nmi->text(), "60");

    // Typing 45: the "4" moves the slider to its minimum and stays as typed.
    nmi->setFocus();
    // Selecting the whole text makes the first key replace "60" instead of adding to it.
    nmi->selectAll();
    QTest::keyClicks(nmi, "4");
    EXPECT_EQ(nmi->text(), "4");
    // The slider cannot go below 10, but it must not write that 10 back into the edit: the next
    // key would then make "105" out of it, and 45 could not be typed at all.
    EXPECT_EQ(nmiSlider->value(), 10);
    QTest::keyClicks(nmi, "5");
    EXPECT_EQ(nmi->text(), "45");
    EXPECT_EQ(nmiSlider->value(), 45);
    // A slider moved by the page itself does not write its edit.
    nmiSlider->setValue(70);
    EXPECT_EQ(nmi->text(), "45");

    // The user's slider actions write the edit.
    Drag(refreshSlider, 7);
    EXPECT_EQ(refresh->text(), "7");
    EXPECT_EQ(refreshSlider->value(), 7);
    // End goes to the slider's maximum of 12, and Left goes back one step to 11. Both count as the
    // user's actions, so the edit follows.
    QTest::keyClick(refreshSlider, Qt::Key_End);
    EXPECT_EQ(refresh->text(), "12");
    QTest::keyClick(refreshSlider, Qt::Key_Left);
    EXPECT_EQ(refresh->text(), "11");
    Drag(nmiSlider, 25);
    EXPECT_EQ(nmi->text(), "25");

    // Ticking the default writes 60, moves the slider and disables the five controls.
    Click(defaultNmi);
    EXPECT_EQ(nmi->text(), "60");
    EXPECT_EQ(nmiSlider->value(), 60);
    EXPECT_EQ(Enabled(page, kNmiControls), std::vector<bool>(5, false));
    Click(sheet->CancelButton());
  });
  // Cancel: nothing reached the window.
  EXPECT_EQ(window.VideoRefreshRate.load(), 1);
  EXPECT_EQ(window.NMIFrequency, 60u);
}

TEST_F(PropertiesTest, EmulationDefaultsShowOnThePageAndReachTheMachineOnlyOnOk) {
  // Each stored value is the opposite of, or differs from, its default, so a control that the
  // Defaults button misses shows up. Control type 2 is Dynamic, radio button 1016; type 0 is
  // Fixed, button 1023.
  Store([](StoredSettings& s) {
    s.NMIControlType = 2;
    s.NMIFrequency = 50;
    s.VideoRefreshRate = 4;
    s.LockCPUSpeed = 0;
    s.TrapInvalidOps = 0;
    s.SpriteLimit = 1;
    s.SuperGameModule = 0;
    s.Rewind = 0;
  });
  MainWindow& window = Start();
  ASSERT_EQ(window.Machine().GetNmiFrequency(), 50u);
  ASSERT_TRUE(window.Machine().GetVideoProcessor().HasSpriteLimit());
  ASSERT_FALSE(window.Time().Enabled());
  EXPECT_EQ(window.Time().Ring().Capacity(), 500u) << "20 s at 50 frames a second";
  // These two boxes are looked up by object name, while the page's older neighbours below are
  // looked up by number through Control.
  const auto moduleBox = [](QWidget* page) {
    return page->findChild<QCheckBox*>(QStringLiteral("superGameModule"));
  };
  const auto rewindBox = [](QWidget* page) {
    return page->findChild<QCheckBox*>(QStringLiteral("rewind"));
  };
  // The Defaults button shows a fresh configuration's values: Fixed, every frame.
  const auto pressDefaults = [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 108);
    Click(Control<QPushButton>(page, 1022));
    EXPECT_TRUE(Control<QRadioButton>(page, 1023)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(page, 1016)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(page, 1020)->text(), "60");
    EXPECT_EQ(Control<QLineEdit>(page, 1021)->text(), "1");
    EXPECT_EQ(Control<QSlider>(page, 1006)->value(), 60);
    EXPECT_EQ(Control<QSlider>(page, 1047)->value(), 1);
    for (const int id : {1042, 1019, 1024}) {
      EXPECT_TRUE(Control<QCheckBox>(page, id)->isChecked()) << id;
    }
    EXPECT_FALSE(Control<QCheckBox>(page, 1050)->isChecked());
    EXPECT_TRUE(moduleBox(page)->isChecked());
    EXPECT_TRUE(rewindBox(page)->isChecked());
    EXPECT_EQ(Enabled(page, kNmiControls), std::vector<bool>(5, false));
    // The button fills the controls and nothing else. The machine must still hold the stored 50,
    // Dynamic and the sprite limit until OK or Apply.
    EXPECT_EQ(window.Machine().GetNmiFrequency(), 50u);
    EXPECT_EQ(window.Machine().GetSpeedControlMode(), NmiControlType::Dynamic);
    EXPECT_TRUE(window.Machine().GetVideoProcessor().HasSpriteLimit());
  };
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 108);
    // The stored values first.
    EXPECT_TRUE(Control<QRadioButton>(page, 1016)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(page, 1020)->text(), "50");
    EXPECT_EQ(Control<QSlider>(page, 1006)->value(), 50);
    EXPECT_EQ(Control<QLineEdit>(page, 1021)->text(), "4");
    for (const int id : {1042, 1019, 1024}) {
      EXPECT_FALSE(Control<QCheckBox>(page, id)->isChecked()) << id;
    }
    EXPECT_TRUE(Control<QCheckBox>(page, 1050)->isChecked());
    EXPECT_FALSE(moduleBox(page)->isChecked());
    EXPECT_FALSE(rewindBox(page)->isChecked());
    EXPECT_EQ(Enabled(page, kNmiControls), std::vector<bool>(5, true));
    pressDefaults(sheet);
    Click(sheet->CancelButton());
  });
  EXPECT_EQ(window.NMIControlType, 2u);
  EXPECT_EQ(window.NMIFrequency, 50u);
  EXPECT_EQ(window.VideoRefreshRate.load(), 4);
  EXPECT_EQ(window.LockCPUSpeed, 0u);
  EXPECT_EQ(window.TrapInvalidOps, 0u);
  EXPECT_EQ(window.SpriteLimit, 1u);
  EXPECT_EQ(window.SuperGameModule, 0u);
  EXPECT_EQ(window.Rewind, 0u);
  EXPECT_FALSE(window.Time().Enabled());

  // The first sheet was cancelled, so it opens with the stored values again and the button has to
  // be pressed a second time before OK can carry the defaults over.
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    pressDefaults(sheet);
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.NMIControlType, 0u);
  EXPECT_EQ(window.Machine().GetSpeedControlMode(), NmiControlType::Fixed);
  EXPECT_EQ(window.NMIFrequency, 60u);
  EXPECT_EQ(window.VideoRefreshRate.load(), 1);
  EXPECT_EQ(window.LockCPUSpeed, 1u);
  EXPECT_EQ(window.TrapInvalidOps, 1u);
  EXPECT_EQ(window.SpriteLimit, 0u);
  EXPECT_FALSE(window.Machine().GetVideoProcessor().HasSpriteLimit());
  EXPECT_EQ(window.SuperGameModule, 1u);
  EXPECT_EQ(window.Rewind, 1u);
  EXPECT_TRUE(window.Time().Enabled());
  // The rewind ring follows the new frequency: 20 seconds at 60 frames are 600, where 50 frames a
  // second gave 500.
  EXPECT_EQ(window.Time().Ring().Capacity(), 600u);
  EXPECT_EQ(window.Machine().GetNmiFrequency(), 60u);
}

// What is typed into the two edits, and the values the window must hold after Apply.
struct EditCase {
  const char* nmi;
  const char* refresh;
  uint32_t nmiApplied;
  int32_t refreshApplied;
};

class EditsOnApply : public PropertiesTest, public testing::WithParamInterface<EditCase> {};

// Numbers outside a slider's range, and text that is no number (read as 0), are clamped
// to the slider's range.
TEST_P(EditsOnApply, ReachTheMachineClampedAtOnce) {
  const EditCase& c = GetParam();
  MainWindow& window = Start();
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 108);
    // Button 1015 selects Timer, control type 1. The next click unticks the default frequency,
    // since the NMI edit is enabled only without it.
    Click(Control<QRadioButton>(page, 1015));
    Click(Control<QCheckBox>(page, 1019));
    Control<QLineEdit>(page, 1020)->setText(QString::fromUtf8(c.nmi));
    Control<QLineEdit>(page, 1021)->setText(QString::fromUtf8(c.refresh));
    ASSERT_TRUE(sheet->ApplyButton()->isEnabled());
    Click(sheet->ApplyButton());
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    // At once, with the sheet still open.
    EXPECT_EQ(window.NMIControlType, 1u);
    EXPECT_EQ(window.Machine().GetSpeedControlMode(), NmiControlType::Timer);
    EXPECT_EQ(window.NMIFrequency, c.nmiApplied);
    EXPECT_EQ(window.Machine().GetNmiFrequency(), c.nmiApplied);
    EXPECT_EQ(window.VideoRefreshRate.load(), c.refreshApplied);
    Click(sheet->CancelButton());
  });
  // Cancel keeps what Apply did.
  EXPECT_EQ(window.NMIFrequency, c.nmiApplied);
  EXPECT_EQ(window.VideoRefreshRate.load(), c.refreshApplied);
}

// The limits are 10 to 80 for the frequency and 1 to 12 for the refresh rate. So "5" and "0" give
// 10 and 1, and "200" and "99" give 80 and 12. Blanks around " 33 " do not matter, and an empty
// edit counts as 0 and gives 1. The 14-digit number is too large for 32 bits and must still end at
// the upper limit of 80, not at the lower one.
INSTANTIATE_TEST_SUITE_P(Sheet, EditsOnApply,
                         testing::Values(EditCase{"45", "7", 45, 7}, EditCase{"5", "0", 10, 1},
                                         EditCase{"200", "99", 80, 12}, EditCase{"abc", "x", 10, 1},
                                         EditCase{" 33 ", "", 33, 1},
                                         EditCase{"99999999999999", "3", 80, 3},
                                         EditCase{"-20", "12", 10, 12}));

TEST_F(PropertiesTest, SoundOffThenDefaults) {
  MainWindow& window = Start();
  WithSheet(window, Command::kSoundProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 112);
    EXPECT_TRUE(Control<QRadioButton>(page, 1034)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(page, 1036)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(page, 1037)->isEnabled());
    auto* volume = Control<QSlider>(page, 1056);
    EXPECT_EQ(volume->minimum(), 0);
    EXPECT_EQ(volume->maximum(), 14);
    EXPECT_EQ(volume->orientation(), Qt::Vertical);
    EXPECT_EQ(volume->tickPosition(), QSlider::TicksBothSides);
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());

    // Button 1032 turns the sound off and 1034 turns it on. The choice marks the page as changed
    // and disables all nine volume controls at once, before anything is applied.
    Click(Control<QRadioButton>(page, 1032));
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    EXPECT_EQ(Enabled(page, kVolumeControls), std::vector<bool>(9, false));
    Click(Control<QCheckBox>(page, 1031));  // disabled: no effect
    // Drag works on the slider object directly, so it moves the slider even while it is disabled.
    // The value 9 gives the Defaults button something to set back to 0.
    Drag(volume, 9);

    Click(Control<QPushButton>(page, 1022));
    EXPECT_TRUE(Control<QRadioButton>(page, 1034)->isChecked());
    EXPECT_EQ(Enabled(page, kVolumeControls), std::vector<bool>(9, true));
    for (const int id : {1028, 1029, 1030, 1031}) {
      EXPECT_TRUE(Control<QCheckBox>(page, id)->isChecked()) << id;
    }
    EXPECT_EQ(volume->value(), 0);
    EXPECT_TRUE(Control<QRadioButton>(page, 1036)->isChecked());
    Click(sheet->CancelButton());
  });
  EXPECT_EQ(window.SoundEnabled, 1u);
}

TEST_F(PropertiesTest, VolumeAndChannelsReachTheGeneratorOnApply) {
  MainWindow& window = Start();
  SoundMix& sound = window.Machine().GetSoundMix();
  WithSheet(window, Command::kSoundProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 112);
    auto* volume = Control<QSlider>(page, 1056);
    // Moving the volume alone does not mark the page.
    QTest::keyClick(volume, Qt::Key_End);
    EXPECT_EQ(volume->value(), 14);
    EXPECT_FALSE(sheet->ApplyButton()->isEnabled());
    Click(Control<QCheckBox>(page, 1031));
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    // The generator still has its old level although the slider is at 14; nothing reaches it
    // before Apply.
    EXPECT_EQ(sound.GetVolumeLevel(), 0);
    Click(sheet->ApplyButton());
    EXPECT_EQ(window.VolumeLevel, 14u);
    // The generator's level is twice the window's: 14 becomes 28, and 13 becomes 26 further down.
    EXPECT_EQ(sound.GetVolumeLevel(), 28);
    // Each channel has one bit, and all four together make 15. Box 1031 is the channel with index
    // 3, worth 8, so clearing it leaves 15 - 8 = 7 and the channel with index 2 stays on.
    EXPECT_EQ(window.SoundChannelEnable, 7);
    EXPECT_EQ(sound.IsChannelEnabled(3), 0);
    EXPECT_NE(sound.IsChannelEnabled(2), 0);
    // The module chip's switches: its noise off.
    EXPECT_TRUE(Control<QCheckBox>(page, 1038)->isChecked());
    Click(Control<QCheckBox>(page, 1039));
    Click(sheet->ApplyButton());
    EXPECT_EQ(window.ModuleSoundEnable, 1);
    EXPECT_NE(sound.IsChannelEnabled(SoundControl::kModuleTones), 0);
    EXPECT_EQ(sound.IsChannelEnabled(SoundControl::kModuleNoise), 0);
    Click(sheet->CancelButton());
  });
  EXPECT_EQ(window.VolumeLevel, 14u);
  EXPECT_EQ(window.SoundChannelEnable, 7);

  // OK applies also while Apply is grey.
  WithSheet(window, Command::kSoundProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 112);
    EXPECT_EQ(Control<QSlider>(page, 1056)->value(), 14);
    EXPECT_FALSE(Control<QCheckBox>(page, 1031)->isChecked());
    // On this slider the Up key lowers the value by one, from 14 to 13. As a volume change alone
    // leaves Apply grey, OK has to apply the page without looking at that button's state.
    QTest::keyClick(Control<QSlider>(page, 1056), Qt::Key_Up);
    ASSERT_FALSE(sheet->ApplyButton()->isEnabled());
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.VolumeLevel, 13u);
  EXPECT_EQ(sound.GetVolumeLevel(), 26);
}

TEST_F(PropertiesTest, SoundOnOrOffTakesEffectWhenTheSheetCloses) {
  MainWindow& window = Start();
  SoundMix& sound = window.Machine().GetSoundMix();
  WithSheet(window, Command::kSoundProperties, [&](PropertiesSheet* sheet) {
    Click(Control<QRadioButton>(Page(sheet, 112), 1032));
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.SoundEnabled, 0u);
  EXPECT_EQ(sound.IsSoundOn(), 0);
  WithSheet(window, Command::kSoundProperties, [&](PropertiesSheet* sheet) {
    QWidget* page = Page(sheet, 112);
    EXPECT_EQ(Enabled(page, kVolumeControls), std::vector<bool>(9, false));
    Click(Control<QRadioButton>(page, 1034));
    EXPECT_EQ(Enabled(page, kVolumeControls), std::vector<bool>(9, true));
    Click(sheet->ApplyButton());
    EXPECT_EQ(window.SoundEnabled, 1u);
    // Apply stores the setting, but an open sheet keeps the machine silent, so the generator is
    // still off. Cancel does not take back what Apply stored, and the sound comes on when the
    // sheet closes.
    EXPECT_EQ(sound.IsSoundOn(), 0);
    Click(sheet->CancelButton());
  });
  EXPECT_EQ(sound.IsSoundOn(), 1);
}

TEST_F(PropertiesTest, PagesNeverShownAreNeverApplied) {
  // A rate of 3 and not the default 1: an empty edit is clamped to 1, so with the default in place
  // a page applied by mistake would go unnoticed.
  Store([](StoredSettings& s) { s.VideoRefreshRate = 3; });
  MainWindow& window = Start();
  // A copy, not a reference, so the map can be compared after the sheet has closed.
  const KeyMap primary = window.Input().keyMaps[0];
  WithSheet(window, Command::kSoundProperties, [&](PropertiesSheet* sheet) {
    // Box 1028 is the channel with index 0, worth 1, so the mask becomes 15 - 1 = 14. This shows
    // that the Sound page, the one that was shown, is applied.
    Click(Control<QCheckBox>(Page(sheet, 112), 1028));
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.SoundChannelEnable, 14);
  // The Emulation page's empty edits would have given 10 and 1, the Input Devices page's
  // empty working copy an all-zero map.
  EXPECT_EQ(window.NMIFrequency, 60u);
  EXPECT_EQ(window.VideoRefreshRate.load(), 3);
  EXPECT_EQ(window.Input().keyMaps[0], primary);
  EXPECT_EQ(window.Input().joystickSources[0], -1);
}

TEST_F(PropertiesTest, ARefusalKeepsTheSheetOnInputDevicesAndEarlierPagesApplied) {
  MainWindow& window = Start();
  // A stored map with "Keypad 3" on the right fire button's key.
  window.LockEmulation();
  // Changed under the emulation lock, since the worker thread uses the input state too. The sheet
  // then finds a collision that no edit in it has caused.
  window.Input().keyMaps[0][3] = window.Input().keyMaps[0][kInputRightFire];
  window.UnlockEmulation();
  const KeyMap stored = window.Input().keyMaps[0];
  bool stayedOpen = false;
  int currentTab = -1;
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Control<QLineEdit>(Page(sheet, 108), 1021)->setText("7");
    // Input Devices has to be shown once, as a page never shown is not applied and could not
    // refuse. Going on to tab 1 before OK proves that the refusal itself brings tab 2 back to the
    // front.
    sheet->Tabs()->setCurrentIndex(2);
    sheet->Tabs()->setCurrentIndex(1);
    Click(sheet->OkButton());
    stayedOpen = sheet->isVisible();
    currentTab = sheet->Tabs()->currentIndex();
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    // Pages are applied in tab order, and a refusal does not undo the ones before it: the
    // Emulation page's 7 is already in force.
    EXPECT_EQ(window.VideoRefreshRate.load(), 7);
    // Apply refuses the same way.
    presenter.shown.clear();
    Click(sheet->ApplyButton());
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_TRUE(sheet->isVisible());
    Click(sheet->CancelButton());
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(currentTab, 2);
  EXPECT_EQ(window.VideoRefreshRate.load(), 7);
  EXPECT_EQ(window.Input().keyMaps[0], stored);
  // The list was emptied before Apply, so this one box is Apply's own. Cancelling afterwards must
  // not add another.
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].text,
            "The \"Space\" keyboard key is mapped twice in the Primary hand controller as "
            "\"Keypad 3\" and \"Right fire button\".  Please resolve this collision by "
            "remapping one of the keys.");
}

// Trap cartridge: ED 77 (an invalid sequence) in a loop at 0x8120.
std::string TrapCartridge() {
  std::string cart(0x200, '\0');
  cart[0] = char(0x55);
  cart[1] = char(0xAA);
  // The start address is stored low byte first at offsets 0A and 0B: 20 81 is 0x8120. Cartridges
  // are mapped from 0x8000, so the code belongs at offset 0x120 of the file.
  cart[0x0A] = 0x20;
  cart[0x0B] = char(0x81);
  // 18 FC is a relative jump by -4, counted from the address after it. The jump sits at 0x8122, so
  // it goes to 0x8124 - 4 = 0x8120 and runs ED 77 again without end.
  const unsigned char code[] = {0xED, 0x77, 0x18, 0xFC};
  for (size_t i = 0; i < sizeof code; ++i) cart[0x120 + i] = char(code[i]);
  return cart;
}

// Runs one cartridge under both settings. The invalid sequence sits in a loop, so it comes up
// again after the second sheet has turned the trap back on, without a reset or reload.
TEST_F(PropertiesTest, TheTrapSettingActsAtTheNextInvalidInstruction) {
  MainWindow& window = Start({WriteFile("trap.rom", TrapCartridge())});
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Click(Control<QCheckBox>(Page(sheet, 108), 1024));
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.TrapInvalidOps, 0u);
  window.OnActivateApp(true);
  // Twenty slices give the loop ample time to reach the invalid sequence, so the empty list after
  // them means it was passed over and not that it was yet to come.
  ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > 20; }));
  EXPECT_TRUE(presenter.shown.empty());
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Click(Control<QCheckBox>(Page(sheet, 108), 1024));
    Click(sheet->OkButton());
  });
  EXPECT_TRUE(WaitFor([&] { return !presenter.shown.empty(); }));
  window.OnActivateApp(false);
}

// The stored setting holds from the start; a change waits for the next reset.
TEST_F(PropertiesTest, TheModuleSettingActsAtTheNextReset) {
  Store([](StoredSettings& s) { s.SuperGameModule = 0; });
  MainWindow& window = Start();
  // Asks the machine under its lock and not the window's setting, since the two differ between OK
  // and the reset.
  const auto present = [&] {
    return Locked(window, [](ConsoleMachine& m) { return m.IsSuperGameModulePresent(); });
  };
  EXPECT_FALSE(present());
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Click(Page(sheet, 108)->findChild<QCheckBox*>(QStringLiteral("superGameModule")));
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.SuperGameModule, 1u);
  EXPECT_FALSE(present());
  window.OnReset();
  EXPECT_TRUE(present());
}

// The PAL console from the next reset, running its own frames at the default frequency;
// the VRAM timing at once. Both are stored.
TEST_F(PropertiesTest, TheRegionActsAtTheNextResetAndTheVramTimingAtOnce) {
  MainWindow& window = Start();
  // Takes any reader and returns its result, so the checks below can ask for a bool, a region or a
  // number through the same lock.
  const auto machine = [&](auto read) { return Locked(window, read); };
  EXPECT_TRUE(machine([](ConsoleMachine& m) { return m.GetVideoProcessor().HasAccessWindows(); }));
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Click(Page(sheet, 108)->findChild<QCheckBox*>(QStringLiteral("region")));
    Click(Page(sheet, 108)->findChild<QCheckBox*>(QStringLiteral("vramTiming")));
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.Region, 1u);
  EXPECT_EQ(window.VramTiming, 0u);
  EXPECT_FALSE(machine([](ConsoleMachine& m) { return m.GetVideoProcessor().HasAccessWindows(); }));
  // The window already holds the new region, but the machine stays NTSC until the reset. The VRAM
  // timing checked just before has changed without one.
  EXPECT_EQ(machine([](ConsoleMachine& m) { return m.GetRegion(); }), VideoStandard::Ntsc);
  window.OnReset();
  EXPECT_EQ(machine([](ConsoleMachine& m) { return m.GetRegion(); }), VideoStandard::Pal);
  // The NMI setting was left at its default, and the machine still runs at 50 and not 60: with the
  // default in place the region decides the frequency.
  EXPECT_EQ(machine([](ConsoleMachine& m) { return m.GetNmiFrequency(); }), 50u);
  Application::Shutdown();
  EXPECT_EQ(Stored().Region, 1u);
  EXPECT_EQ(Stored().VramTiming, 0u);
}

TEST_F(PropertiesTest, AnUnlockedSpeedActsAtTheNextSlice) {
  MainWindow& window = Start();
  window.OnActivateApp(true);
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Click(Control<QCheckBox>(Page(sheet, 108), 1042));
    Click(sheet->OkButton());
  });
  EXPECT_EQ(window.LockCPUSpeed, 0u);
  // Counted from after the sheet has closed, as no slices run while it is open.
  const uint64_t start = window.SlicesRun();
  QTest::qWait(500);
  // Paced slices would be about 50 in this time.
  EXPECT_GT(window.SlicesRun() - start, 80u);
  window.OnActivateApp(false);
}

TEST_F(PropertiesTest, TheRefreshRateActsFromThePresentersNextReload) {
  MainWindow& window = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  WithSheet(window, Command::kProperties, [&](PropertiesSheet* sheet) {
    Control<QLineEdit>(Page(sheet, 108), 1021)->setText("1");
    Click(sheet->OkButton());
  });
  // These four calls come before the count is taken, so that the eight measured ones start after
  // the presenter has taken up the new rate.
  for (int i = 0; i < 4; ++i) window.PresentFrame();
  // The worker may present as well between the two readings, so the difference can be above 8 but
  // not below it; hence the check for at least 8.
  const uint64_t before = window.FramesPresented();
  for (int i = 0; i < 8; ++i) window.PresentFrame();
  // Every call presents (the worker's own presents only add to the count).
  EXPECT_GE(window.FramesPresented() - before, 8u);
}

TEST_F(PropertiesTest, AppliedSettingsAreSavedWhenTheWindowCloses) {
  // The first start and shutdown write a complete set of settings. They are the baseline for
  // showing that OK alone leaves the store as it was.
  MainWindow& window = Start();
  Application::Shutdown();
  const StoredSettings initial = Stored();
  MainWindow& second = Start();
  WithSheet(second, Command::kProperties, [&](PropertiesSheet* sheet) {
    QWidget* emulation = Page(sheet, 108);
    Click(Control<QRadioButton>(emulation, 1016));
    Click(Control<QCheckBox>(emulation, 1019));
    Control<QLineEdit>(emulation, 1020)->setText("55");
    Control<QLineEdit>(emulation, 1021)->setText("9");
    Click(Control<QCheckBox>(emulation, 1024));
    Click(Control<QCheckBox>(emulation, 1050));
    Click(emulation->findChild<QCheckBox*>(QStringLiteral("superGameModule")));
    // The sheet was opened on Emulation, so the Sound page has to be shown before its controls are
    // used: a page never shown is not applied, and its changes would be lost.
    sheet->Tabs()->setCurrentIndex(1);
    QWidget* sound = Page(sheet, 112);
    Drag(Control<QSlider>(sound, 1056), 6);
    Click(Control<QCheckBox>(sound, 1029));
    Click(sheet->OkButton());
  });
  // Nothing is written before the window closes.
  EXPECT_EQ(Stored(), initial);
  Application::Shutdown();
  const StoredSettings saved = Stored();
  EXPECT_EQ(saved.NMIControlType, 2u);
  EXPECT_EQ(saved.NMIFrequency, 55u);
  EXPECT_EQ(saved.VideoRefreshRate, 9);
  EXPECT_EQ(saved.TrapInvalidOps, 0u);
  EXPECT_EQ(saved.SpriteLimit, 1u);
  EXPECT_EQ(saved.SuperGameModule, 0u);
  EXPECT_EQ(saved.VolumeLevel, 6u);
  // Box 1029 is the channel with index 1, worth 2, so the mask is 15 - 2 = 13.
  EXPECT_EQ(saved.SoundChannelEnable, 13);
  (void)window;
}

}  // namespace
