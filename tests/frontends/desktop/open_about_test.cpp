// SPDX-License-Identifier: MIT
// The Open cartridge command through the real file dialog, and the about box.
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

#include "frontends/desktop/dialogs/about_box.h"
#include "frontends/desktop/dialogs/open_cartridge_dialog.h"
#include "resources/version.h"
#include "tests/frontends/desktop/dialog_test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds the smallest image the emulator takes as a cartridge: the header bytes 55 AA, then zeros
// up to `size`. The size must be at least 2, since both header bytes are written by index. Tests
// give their files different sizes so that GetCartridgeLength tells which one was loaded, such as
// 0x180 for good.rom.
std::string Cartridge(size_t size) {
  std::string bytes(size, '\0');
  bytes[0] = char(0x55);
  bytes[1] = char(0xAA);
  return bytes;
}

// The cast yields null when the modal is some other widget. EXPECT only records that failure and
// the null is still returned, because ASSERT cannot be used in a function that returns a value; a
// caller has to check the pointer before using it.
QFileDialog* FileDialog(QWidget* modal) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  EXPECT_NE(dialog, nullptr);
  return dialog;
}

// The names the dialog lists in its current directory, once it has read them.
QStringList Listed(QFileDialog* dialog, int atLeast) {
  // "listView" is the object name Qt gives the list inside its own file dialog. A native dialog
  // has no such child, so this lookup depends on the dialog being Qt's widget version.
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  QStringList names;
  if (view == nullptr) return names;
  // Qt's file system model reads a directory in the background, so rows arrive some time after
  // setDirectory. The result of the wait is ignored: after 3 seconds the rows present so far are
  // returned, and the caller's checks on the names decide.
  WaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= atLeast; }, 3000);
  for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
  }
  return names;
}

// Puts `name` into the file-name field and presses Open once the dialog allows it; false
// when it never did.
bool TypeAndOpen(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (edit == nullptr || buttons == nullptr) return false;
  QPushButton* open = buttons->button(QDialogButtonBox::Open);
  // A user acts on a dialog that has read its directory: the preset name is selected in
  // the list by then and no longer replaces what is entered. Set, not typed: typing races
  // the dialog's completion of the name.
  Listed(dialog, 1);
  QTest::qWait(20);
  edit->setText(name);
  // Open stays disabled while the name matches nothing the dialog accepts, so running out this
  // second is the refusal itself. The missing-file test relies on the false returned here, with
  // the dialog left open for another try.
  if (!WaitFor([&] { return open->isEnabled(); }, 1000)) return false;
  // The completion list would take the click, as it takes a user's first click.
  if (edit->completer() != nullptr) edit->completer()->popup()->hide();
  QTest::mouseClick(open, Qt::LeftButton);
  return true;
}

// The text "<no field>" stands for a missing edit. Callers compare the result with an empty
// string, and an empty result for a missing field would let that check pass without a field to
// look at.
QString NameField(QFileDialog* dialog) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit != nullptr ? edit->text() : QStringLiteral("<no field>");
}

// Adds nothing to DialogTest; it gives the file dialog tests a suite name of their own.
class OpenCartridgeTest : public DialogTest {};

// The dialog starts where the last cartridge came from, also after a restart, and shows
// the details of what is there without cutting them.
TEST_F(OpenCartridgeTest, StartsInTheLastCartridgesDirectoryWithTheDetailsReadable) {
  fs::create_directories(home.path / "roms");
  // The long name makes the name column compete for space with size, type and date, which is what
  // the width checks below are about.
  const std::string game =
      home.temp.Write("roms/a game with a rather long name.rom", Cartridge(0x100));
  const std::string other = home.temp.Write("other.rom", Cartridge(0x140));
  const QString roms = QString::fromStdString((home.path / "roms").string());

  MainWindow& window = Start({game});
  EXPECT_EQ(window.LastCartridgeDirectory, roms.toStdString());
  // Shared by the first run and the restart, so both must show the same directory and layout. It
  // ends by rejecting the dialog, which lets the command return without loading anything. An
  // ASSERT that fails in here leaves the lambda and not the test.
  const auto check = [&](QWidget* modal) {
    QFileDialog* dialog = FileDialog(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), roms);
    EXPECT_EQ(NameField(dialog), "");
    EXPECT_EQ(dialog->viewMode(), QFileDialog::Detail);
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(WaitFor([&] { return details->model()->rowCount(details->rootIndex()) >= 1; }));
    QTest::qWait(50);
    SaveScreenshot(dialog, "open_cartridge_details.png");
    // Size, type and date as wide as they need, all inside the view.
    QHeaderView* header = details->header();
    const QAbstractItemModel* model = details->model();
    // Column 0, the name, is left out because a long name may be cut; it is held to a minimum of
    // 100 pixels further down. The remaining columns must fit both their heading and the text of
    // each row, with the section strictly wider than the text.
    for (int column = 1; column < header->count(); ++column) {
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
      for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
        const QString text = model->index(row, column, details->rootIndex()).data().toString();
        EXPECT_GT(header->sectionSize(column), details->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
      }
    }
    // The header's length is the sum of its sections, so staying within the viewport means that no
    // column has to be scrolled to.
    EXPECT_LE(header->length(), details->viewport()->width());
    EXPECT_GE(header->sectionSize(0), 100);
    dialog->reject();
  };
  EXPECT_EQ(RunCommand(window, Command::kOpenCartridge, {check}), 1u);

  // Restarted without a cartridge: the stored directory.
  Application::Shutdown();
  // The directory is stored when the program shuts down, so it is read back after Shutdown. From
  // here on the test works with the window of the new start.
  EXPECT_EQ(Stored().LastCartridgeDirectory, roms.toStdString());
  MainWindow& again = Start();
  EXPECT_EQ(RunCommand(again, Command::kOpenCartridge, {check}), 1u);

  // A cartridge opened elsewhere moves it there; one refused does not.
  again.askCartridgePath = [&](MainWindow&, const std::string& previous) {
    // An empty `previous` marks the first question of a command. After a refusal the question
    // comes again with the refused path, and an empty answer then cancels; without that case a
    // refused file would be offered over and over.
    return previous.empty() ? other : std::string();
  };
  again.OnCommand(Command::kOpenCartridge);
  EXPECT_EQ(again.LastCartridgeDirectory, home.path.string());
  const std::string bad = WriteFile("roms/bad.rom", "no cartridge");
  again.askCartridgePath = [&](MainWindow&, const std::string& previous) {
    return previous.empty() ? bad : std::string();
  };
  again.OnCommand(Command::kOpenCartridge);
  // bad.rom lies in roms, while the directory now in force is its parent. Had the refused file
  // moved the directory, this would read roms again.
  EXPECT_EQ(again.LastCartridgeDirectory, home.path.string());
  presenter.shown.clear();

  // A stored directory that is gone: the dialog opens all the same.
  Application::Shutdown();
  // Written between Shutdown and Start: shutting down saves the old window's directory over the
  // stored one, and the next start reads whatever is there.
  Store([](StoredSettings& s) { s.LastCartridgeDirectory = "/no/such/directory"; });
  MainWindow& third = Start();
  EXPECT_EQ(RunCommand(third, Command::kOpenCartridge, {[&](QWidget* modal) {
                         QFileDialog* dialog = FileDialog(modal);
                         ASSERT_NE(dialog, nullptr);
                         // Which directory takes the place of the lost one is left open; it just
                         // has to exist.
                         EXPECT_TRUE(dialog->directory().exists());
                         dialog->reject();
                       }}),
            1u);
}

// Compares the state before, during and after a cancelled dialog: the cartridge length must not
// change, and the sound must go off with the dialog and come back after it.
TEST_F(OpenCartridgeTest, TheDialogIsSetUpAndCancelChangesNothing) {
  WriteFile("game.rom", Cartridge(0x100));
  WriteFile("games.ZIP", "an archive's name");
  WriteFile("notes.txt", "text");
  MainWindow& window = Start();
  window.OnActivateApp(true);
  // The emulation has to be seen running first. Otherwise the check that the slice count stands
  // still under the dialog would also pass for a machine that had never started.
  ASSERT_TRUE(WaitFor([&] { return window.SlicesRun() > 2; }));
  SoundMix& sound = window.Machine().GetSoundMix();
  ASSERT_EQ(sound.IsSoundOn(), 1);
  const uint32_t cartridge = window.Machine().GetCartridgeLength();

  const size_t handled =
      RunCommand(window, Command::kOpenCartridge, {[&](QWidget* modal) {
                   QFileDialog* dialog = FileDialog(modal);
                   ASSERT_NE(dialog, nullptr);
                   SaveScreenshot(dialog, "open_cartridge.png");
                   EXPECT_EQ(dialog->windowTitle(), "Open ColecoVision Cartridge ROM");
                   EXPECT_EQ(dialog->nameFilters(),
                             (QStringList{"ColecoVision ROM file or zip archive (*.ROM *.ZIP)",
                                          "ColecoVision ROM file (*.ROM)"}));
                   EXPECT_EQ(dialog->defaultSuffix(), "rom");
                   EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                   EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
                   EXPECT_EQ(NameField(dialog), "") << "no name typed in";
                   EXPECT_EQ(dialog->parentWidget(), &window);
                   // The pattern matches regardless of case; other files are not listed.
                   dialog->setDirectory(QString::fromStdString(home.path.string()));
                   // Waiting for two rows gives the later check on notes.txt its meaning: a name
                   // missing from a list that is still empty would prove nothing.
                   const QStringList names = Listed(dialog, 2);
                   EXPECT_TRUE(names.contains("game.rom")) << names.join(',').toStdString();
                   EXPECT_TRUE(names.contains("games.ZIP")) << names.join(',').toStdString();
                   EXPECT_FALSE(names.contains("notes.txt"));
                   // The emulation stands still and is silent while the dialog is open.
                   EXPECT_EQ(sound.IsSoundOn(), 0);
                   const uint64_t slices = window.SlicesRun();
                   QTest::qWait(100);
                   EXPECT_EQ(window.SlicesRun(), slices);
                   dialog->reject();
                 }});
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(window.Machine().GetCartridgeLength(), cartridge);
  EXPECT_EQ(sound.IsSoundOn(), 1);
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(OpenCartridgeTest, AMissingFileIsRefusedAndANameWithoutExtensionGetsRom) {
  const std::string good = WriteFile("good.rom", Cartridge(0x180));
  MainWindow& window = Start();
  const size_t handled =
      RunCommand(window, Command::kOpenCartridge, {[&](QWidget* modal) {
                   QFileDialog* dialog = FileDialog(modal);
                   ASSERT_NE(dialog, nullptr);
                   dialog->setDirectory(QString::fromStdString(home.path.string()));
                   // The failed attempt leaves the dialog usable, so the same one then takes
                   // "good". The default suffix turns that into good.rom, and the length 0x180
                   // after the command shows that this file was loaded.
                   EXPECT_FALSE(TypeAndOpen(dialog, "missing.rom"));
                   EXPECT_TRUE(dialog->isVisible());
                   EXPECT_TRUE(TypeAndOpen(dialog, "good"));
                 }});
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0x180u);
  EXPECT_TRUE(presenter.shown.empty());
  (void)good;
}

TEST_F(OpenCartridgeTest, RefusedThenGoodInFullScreenWhilePaused) {
  const std::string bad = WriteFile("bad.rom", "this is no cartridge");
  const std::string good = WriteFile("good.rom", Cartridge(0x200));
  MainWindow& window = Start();
  window.OnActivateApp(true);
  // The cycle counter must have left 0 before the pause. At the end the test takes a counter of 0
  // as proof of a reset, which it would not be if the processor had never run.
  ASSERT_TRUE(WaitFor([&] {
    return Locked(window, [](ConsoleMachine& m) { return m.GetCpu().GetCycleCounter(); }) > 0;
  }));
  window.OnCommand(Command::kFullScreen);
  window.OnCommand(Command::kPause);
  // A slice the worker decided on before the pause may still run once.
  QTest::qWait(150);
  ASSERT_EQ(window.displayMode.load(), DisplayMode::FullScreen);
  SoundMix& sound = window.Machine().GetSoundMix();

  std::vector<DisplayMode> modes;
  std::string shownAgain;
  std::vector<std::string> chosen;
  // Wraps the real AskCartridgePath instead of replacing it: the dialogs still appear and are
  // driven below, while the paths they return are kept in order for the comparison at the end.
  window.askCartridgePath = [&chosen](MainWindow& w, const std::string& previous) {
    chosen.push_back(AskCartridgePath(w, previous));
    return chosen.back();
  };
  const size_t handled =
      RunCommand(window, Command::kOpenCartridge,
                 {[&](QWidget* modal) {
                    modes.push_back(window.displayMode.load());
                    QFileDialog* dialog = FileDialog(modal);
                    ASSERT_NE(dialog, nullptr);
                    dialog->setDirectory(QString::fromStdString(home.path.string()));
                    EXPECT_TRUE(TypeAndOpen(dialog, "bad.rom"));
                  },
                  [&](QWidget* modal) {
                    modes.push_back(window.displayMode.load());
                    QFileDialog* dialog = FileDialog(modal);
                    ASSERT_NE(dialog, nullptr);
                    // Read before anything is entered, so this is the file the second dialog
                    // offers by itself: the one just refused.
                    shownAgain = dialog->selectedFiles().value(0).toStdString();
                    EXPECT_EQ(sound.IsSoundOn(), 0);
                    EXPECT_TRUE(TypeAndOpen(dialog, QString::fromStdString(good)));
                  }});
  EXPECT_EQ(handled, 2u);
  // Full screen was left for both showings of the dialog.
  EXPECT_EQ(modes, (std::vector<DisplayMode>{DisplayMode::Normal, DisplayMode::Normal}));
  ASSERT_EQ(presenter.shown.size(), 1u);
  // The two bytes in the message are the start of the file's text: "this is no cartridge" begins
  // with 't' and 'h', which are 74 and 68 in hexadecimal. Changing the text written to bad.rom
  // changes the expected message too.
  EXPECT_EQ(presenter.shown[0].text,
            Refused(bad, "It has no cartridge header: it starts with 74 68, not AA 55 or 55 AA."));
  EXPECT_EQ(presenter.shown[0].kind, MessageKind::Error);
  EXPECT_EQ(shownAgain, bad);
  EXPECT_EQ(chosen, (std::vector<std::string>{bad, good}));
  // Loaded and reset; still paused and silent; back in full screen.
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0x200u);
  // The machine is read under the emulation lock, as the worker thread uses it as well. The
  // counter stays at 0 after the reset because the pause still holds.
  EXPECT_EQ(Locked(window, [](ConsoleMachine& m) { return m.GetCpu().GetCycleCounter(); }), 0u);
  EXPECT_EQ(window.Paused.load(), 1u);
  EXPECT_EQ(sound.IsSoundOn(), 0);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::FullScreen);
}

// Double size is chosen before full screen so that leaving full screen has a mode other than
// Normal to return to. The dialog must appear over Double, and cancelling must restore full
// screen.
TEST_F(OpenCartridgeTest, CancelInFullScreenReturnsToIt) {
  MainWindow& window = Start();
  window.OnCommand(Command::kDoubleSize);
  window.OnCommand(Command::kFullScreen);
  const size_t handled = RunCommand(window, Command::kOpenCartridge, {[&](QWidget* modal) {
                                      EXPECT_EQ(window.displayMode.load(), DisplayMode::Double);
                                      FileDialog(modal)->reject();
                                    }});
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(window.displayMode.load(), DisplayMode::FullScreen);
}

TEST_F(DialogTest, AboutBoxShowsTheCaptionAndOnlyOkEndsIt) {
  MainWindow& window = Start();
  // Starts out false and is set inside the modal callback, so the test also fails when the
  // callback never gets that far.
  bool survivedEscapeAndClose = false;
  const size_t handled = RunCommand(
      window, Command::kAbout, {[&](QWidget* modal) {
        auto* box = qobject_cast<AboutBox*>(modal);
        ASSERT_NE(box, nullptr);
        SaveScreenshot(box, "about_box.png");
        EXPECT_EQ(box->windowTitle().toStdString(),
                  std::string("About ZantorWin 97 (") + kProgramVersion + ")");
        EXPECT_EQ(box->parentWidget(), &window);
        QLabel* title = Control<QLabel>(box, 1000);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text().toStdString(), WindowCaption());
        EXPECT_EQ(title->text(), window.windowTitle());
        int icons = 0;
        // Counts the labels that carry a 32 by 32 picture; the bool adds 1 for a match and 0
        // otherwise. A label without a picture has a null pixmap and is not counted.
        for (QLabel* label : box->findChildren<QLabel*>()) {
          icons += !label->pixmap().isNull() && label->pixmap().size() == QSize(32, 32);
        }
        EXPECT_EQ(icons, 2);
        // It names what the program is built on, not the original's platform.
        QStringList texts;
        // The texts of the labels are joined so that the checks below do not depend on which label
        // holds which sentence.
        for (QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
        const QString all = texts.join('\n');
        EXPECT_TRUE(all.contains("Linux desktop")) << all.toStdString();
        EXPECT_TRUE(all.contains("Qt and SDL")) << all.toStdString();
        for (const char* word : {"Win95", "WinNT", "DirectX", "Microsoft"}) {
          EXPECT_FALSE(all.contains(word)) << word;
        }
        // The open boot ROM comes with it; the console's own may take its place.
        EXPECT_TRUE(all.contains("open boot ROM")) << all.toStdString();
        EXPECT_TRUE(all.contains("~/.local/share/zantorwin/COLECO.ROM")) << all.toStdString();
        EXPECT_FALSE(all.contains("does not include")) << all.toStdString();
        // Escape and close() are the two usual ways to dismiss a QDialog without a button. The
        // event goes straight to the box, so keyboard focus plays no part, and visibility is read
        // after both before OK is pressed.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
        box->close();
        survivedEscapeAndClose = box->isVisible();
        QPushButton* ok = Control<QPushButton>(box, 1);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isDefault());
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(box->isVisible());
      }});
  EXPECT_EQ(handled, 1u);
  EXPECT_TRUE(survivedEscapeAndClose);
}

}  // namespace
