// SPDX-License-Identifier: MIT
// The message-box family: the real box shows its text as it is, never as markup; the
// caption rule; a number with no text; the owners and their buffers.
#include <QLabel>
#include <QMessageBox>

#include "tests/frontends/desktop/dialog_test_support.h"

namespace {

// The Qt presenter instead of the script, for one test.
class RealBoxes {
 public:
  RealBoxes() : script(SetPresenter(nullptr)) {}
  ~RealBoxes() { SetPresenter(script); }

 private:
  MessagePresenter* script;
};

TEST_F(DialogTest, TheRealBoxShowsMarkupAsPlainTextWithTheCaption) {
  const std::string text =
      "/tmp/<font size=7 color=red>HUGE <u>name.rom is not a valid ColecoVision cartridge ROM "
      "image. <img src=\"/usr/share/pixmaps/debian-logo.png\">";
  WindowCaption() = "ZantorWin 97 - Linux";
  RealBoxes real;
  MessageBoxes boxes(nullptr, nullptr, 512);
  ModalDriver driver({[&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    SaveScreenshot(box, "plain_text_box.png");
    EXPECT_EQ(box->windowTitle().toStdString(), "ZantorWin 97 - Linux");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), text);
    box->button(QMessageBox::Ok)->click();
  }});
  EXPECT_EQ(boxes.ShowError(text), kButtonOk);
  EXPECT_EQ(driver.Handled(), 1u);
  WindowCaption().clear();
}

TEST(MessageBoxes, CaptionNumbersWithoutTextAndBufferSizes) {
  ScriptedPresenter presenter;
  WindowCaption().clear();
  MessageBoxes boxes(nullptr, nullptr, 1024);
  // Before start-up sets the caption, a box has an empty one.
  EXPECT_EQ(boxes.ShowWarningId(StringTable::kMsgNoAccelerators), kButtonOk);
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0].caption, "");
  EXPECT_EQ(presenter.shown[0].kind, MessageKind::Warning);
  // Numbers with no text show nothing and answer 0.
  for (const int missing : {0, 2, 6, 40, 9999}) {
    EXPECT_EQ(boxes.ShowMessageId(missing, MessageKind::YesNo), kNoButton) << missing;
  }
  EXPECT_EQ(presenter.shown.size(), 1u);
  // A text is cut to its owner's buffer, as a load into it.
  MessageBoxes small(nullptr, nullptr, 16);
  small.ShowErrorId(StringTable::kMsgNoBootRom);
  EXPECT_EQ(presenter.shown.back().text, Text(StringTable::kMsgNoBootRom).substr(0, 15));
  EXPECT_EQ(Application::Messages().Capacity(), 1024u);
  MainWindow window;
  EXPECT_EQ(window.Messages().Capacity(), 512u);
}

// The texts this host's user sees speak of this host: no registry, no Windows explorer, no
// DirectDraw (the Windows captions, kMsgUnsupportedPlatform and the registry paths are never
// shown).
TEST(MessageBoxes, TheShownTextsNameNoWindowsMechanism) {
  using namespace StringTable;
  for (const int id :
       {kMsgCooperativeLevel, kMsgDisplayCreate, kMsgDisplayMode, kMsgPrimarySurface,
        kMsgBackBuffer, kMsgFrameSurface, kMsgClipperCreate, kMsgClipperWindow, kMsgClipperAttach,
        kMsgOfferAssociation, kProductDescription, kMsgAssociationFailed}) {
    const std::string text = Text(id);
    ASSERT_FALSE(text.empty()) << id;
    for (const char* word : {"Windows", "registry", "Direct", "Win95", "WinNT"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << id << ": " << text;
    }
  }
}

}  // namespace
