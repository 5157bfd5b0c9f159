// SPDX-License-Identifier: MIT
// Zipped cartridges in the program (offscreen): one image from the command line; several,
// offered in the chooser from the Open command, a cancel leaving the cartridge as it was and
// the Open dialog back on the archive; a damaged archive dropped on the window, refused with
// message 25 and the reason. The slots follow the image, not the archive.
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include "core/machine/state_image.h"
#include "frontends/desktop/dialogs/archive_entry_dialog.h"
#include "tests/frontends/desktop/dialog_test_support.h"
#include "tests/support/zip_file.h"

namespace {

class ArchiveOpen : public DialogTest {
 protected:
  std::string Zip(const std::string& name, const std::vector<ZipEntry>& entries) {
    const std::string path = (home.path / name).string();
    EXPECT_TRUE(WriteZip(path, entries));
    return path;
  }
  static std::string Image(char fill, size_t size) {
    std::string bytes = CartridgeWithCode({0x18, 0xFE});  // JR $
    bytes.resize(size, fill);
    return bytes;
  }
  // The digest the slots are named by, as loading the bare image gives it.
  static CartridgeDigest DigestOf(const std::string& image) {
    ConsoleMachine machine;
    EXPECT_EQ(machine.Initialize(), 1);
    EXPECT_NE(machine.LoadCartridgeData(reinterpret_cast<const uint8_t*>(image.data()),
                                        uint32_t(image.size())),
              0u);
    return DigestOfCartridge(machine);
  }
};

TEST_F(ArchiveOpen, OneImageFromTheCommandLine) {
  const std::string game = Image('\x11', 0x3000);
  const std::string zip = Zip("game.zip", {{"notes.txt", "words"}, {"game.col", game}});
  MainWindow& window = Start({zip});
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0x3000u);
  CartridgeDigest digest{};
  ASSERT_TRUE(window.CartridgeDigestOf(&digest));
  EXPECT_EQ(digest, DigestOf(game)) << "the image's slots, as if it were not zipped";
  EXPECT_EQ(window.LastCartridgeDirectory, home.path.string());
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ArchiveOpen, SeveralImagesAreOfferedAndACancelLoadsNone) {
  const std::string zip =
      Zip("pack.zip", {{"one.rom", Image('\x01', 0x1000)}, {"two/two.rom", Image('\x02', 0x2000)}});
  MainWindow& window = Start();
  std::vector<std::string> previous;
  window.askCartridgePath = [&](MainWindow&, const std::string& before) {
    previous.push_back(before);
    return previous.size() == 1 ? zip : std::string();
  };
  const auto chooser = [](QWidget* modal) -> ArchiveEntryDialog* {
    auto* dialog = qobject_cast<ArchiveEntryDialog*>(modal);
    EXPECT_NE(dialog, nullptr) << modal->objectName().toStdString();
    return dialog;
  };
  EXPECT_EQ(RunCommand(window, Command::kOpenCartridge, {[&](QWidget* modal) {
                         ArchiveEntryDialog* dialog = chooser(modal);
                         ASSERT_NE(dialog, nullptr);
                         SaveScreenshot(dialog, "archive_chooser.png");
                         QListWidget* list = dialog->List();
                         ASSERT_EQ(list->count(), 2);
                         EXPECT_EQ(list->item(0)->text(), "one.rom");
                         EXPECT_EQ(list->item(1)->text(), "two/two.rom");
                         EXPECT_EQ(list->currentRow(), 0);
                         list->setCurrentRow(1);
                         dialog->accept();
                       }}),
            1u);
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0x2000u);
  EXPECT_EQ(previous, std::vector<std::string>{""});

  // Cancelled: nothing loaded, nothing said, and the Open dialog comes back on the archive.
  previous.clear();
  EXPECT_EQ(RunCommand(window, Command::kOpenCartridge, {[&](QWidget* modal) {
                         if (ArchiveEntryDialog* dialog = chooser(modal)) dialog->reject();
                       }}),
            1u);
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0x2000u);
  EXPECT_EQ(previous, (std::vector<std::string>{"", zip}));
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ArchiveOpen, ADamagedArchiveDroppedIsRefusedWithTheReason) {
  const std::string good = Image('\x05', 0x800);
  MainWindow& window = Start({Zip("good.zip", {{"good.rom", good}})});
  ASSERT_EQ(window.Machine().GetCartridgeLength(), 0x800u);
  window.OnActivateApp(true);
  const std::string broken = WriteFile("broken.zip", "PK\x03\x04 and nothing that follows");
  ASSERT_TRUE(window.OnDropFiles({QUrl::fromLocalFile(QString::fromStdString(broken))}));
  ASSERT_TRUE(WaitFor([&] { return !presenter.shown.empty(); }));
  EXPECT_EQ(presenter.shown[0].text,
            Refused(broken, "It is not a zip archive that can be read: Not a zip archive."));
  EXPECT_EQ(presenter.shown[0].kind, MessageKind::Error);
  EXPECT_EQ(window.Machine().GetCartridgeLength(), 0x800u) << "the cartridge that ran runs on";
  const uint64_t frames = window.FramesRun();
  EXPECT_TRUE(WaitFor([&] { return window.FramesRun() > frames + 5; }));
}

}  // namespace
