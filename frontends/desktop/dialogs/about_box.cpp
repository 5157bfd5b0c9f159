// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/about_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "frontends/desktop/dialogs/dialog_units.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "resources/icons/icons.h"
#include "resources/version.h"

namespace {

// Builds the about box and shows it modally. The constructor stacks the title between two icons,
// the version line, the texts of kTexts with the gaps of kGapBefore, and an OK button; the fixed
// measures pass through DialogUnits. The labels wrap, so the height follows from the texts.
// ShowAboutBox makes a new box for each call.
constexpr int kWidth = 224;
constexpr int kTitleControl = 1000;

// `text` is read as UTF-8 when its label is made; `centred` false means aligned left.
struct AboutText {
  bool centred;
  const char* text;
};

// The box's texts below the title line and the version, in template order; the two author
// lines, the credit line and the last one are ours. The template places them for its own font; here
// they are laid out in that order, so that no line is cut in another font.
constexpr AboutText kTexts[] = {
    {true, "A ColecoVision emulator for the Linux desktop"},
    {true, "Written by the ZantorWin project team"},
    {true, "For X11 and Wayland desktops"},
    {true, "Thanks to everyone who took the console's chips apart and wrote down what they found."},
    {true, ">>> Powered by Qt and SDL <<<"},
    {false, "ColecoVision(tm) is a registered trademark of Coleco."},
    {false, "Qt(tm) is a registered trademark of The Qt Company Ltd."},
    {false,
     "All other product names mentioned here-in are either registered trademarks or "
     "copyrighted by their respective holders."},
    {false,
     "ZantorWin comes with an open boot ROM of its own, written from scratch, that starts "
     "homebrew cartridges. The console's own boot ROM can be used instead: copy it to "
     "~/.local/share/zantorwin/COLECO.ROM. No game cartridges come with it but the demo."},
    {false, "Read the ZantorWin.txt file packaged with Zantor for more information."},
    {false, "See the project's README for newer versions and where to find them."},
};

// Where the template puts a gap before a text.
constexpr int kGapBefore[] = {0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1};
// Both arrays are read with the same index, so a text added or removed needs its gap entry changed
// too; a mismatch in length stops the build.
static_assert(std::size(kGapBefore) == std::size(kTexts));

// The parent owns the label. Wrapping lets a long text take more lines instead of widening the
// box.
QLabel* MakeText(QWidget* parent, bool centred, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

// The PNG is decoded into the pixmap within the call. If decoding fails the pixmap stays null and
// the label is simply empty.
QLabel* MakeIcon(QWidget* parent) {
  QPixmap icon;
  const std::string_view png = IconPng(kProgramIcon);
  icon.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()));
  auto* image = new QLabel(parent);
  image->setPixmap(icon);
  image->setAlignment(Qt::AlignTop);
  return image;
}

}  // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("dialog104"));
  const QString version = QString::fromUtf8(kProgramVersion);
  setWindowTitle(QStringLiteral("About ZantorWin 97 (%1)").arg(version));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  const DialogUnits units(*this);
  setFixedWidth(units.X(kWidth));

  auto* frame = new QGroupBox(this);
  auto* texts = new QVBoxLayout(frame);
  auto* top = new QHBoxLayout;
  // A placeholder, replaced at the end of the constructor.
  QLabel* title = MakeText(frame, true, QStringLiteral("<Appliciation Title>"));
  title->setObjectName(QStringLiteral("control%1").arg(kTitleControl));
  top->addWidget(MakeIcon(frame));
  top->addWidget(title, 1);
  top->addWidget(MakeIcon(frame));
  texts->addLayout(top);
  QLabel* versionLine = MakeText(frame, true, QStringLiteral("Version %1").arg(version));
  versionLine->setObjectName(QStringLiteral("version"));
  texts->addWidget(versionLine);
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    // A gap is four vertical units above the text. Entry 6 has none, which keeps the two trademark
    // lines together.
    if (kGapBefore[i] != 0) texts->addSpacing(units.Y(4));
    texts->addWidget(MakeText(frame, kTexts[i].centred, QString::fromUtf8(kTexts[i].text)));
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("control1"));
  // Enter presses OK, which closes the dialog through accept.
  ok->setDefault(true);
  ok->setFixedSize(units.X(50), units.Y(14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // The layout holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The caption is asked for each time a box is made, so it is the one in force at that moment.
  title->setText(QString::fromStdString(WindowCaption()));
}

void ShowAboutBox(QWidget* owner) {
  // The box lives on the stack: exec runs its own event loop and returns once the box is closed,
  // after which the box and its child widgets are destroyed. The result is not used, as OK is the
  // sole button.
  AboutBox box(owner);
  box.exec();
}
