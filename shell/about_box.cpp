#include "shell/about_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "resources/icons/icons.h"
#include "shell/dialog_units.h"
#include "shell/message_boxes.h"

namespace {

constexpr int kWidth = 224;
constexpr int kHeight = 241;
constexpr int kTitleControl = 1000;

struct AboutText {
  int x, y, width, height;
  bool centred;
  const char* text;
};

// Dialog 104's texts in template order; the two author lines, the credit line and the last
// one are ours.
constexpr AboutText kTexts[] = {
    {32, 25, 160, 10, true, "A ColecoVision emulator for Win95 and WinNT4"},
    {21, 34, 180, 10, true, "Written by the ZantorWin project team"},
    {23, 43, 180, 10, true, "Qt and SDL edition for the Linux desktop"},
    {33, 55, 158, 17, true,
     "Thanks to everyone who took the console's chips apart and wrote down what they found."},
    {29, 75, 165, 8, true, ">>> Powered by Microsoft's DirectX technology <<<"},
    {25, 88, 182, 8, false, "ColecoVision(tm) is a registered trademark of Coleco."},
    {25, 96, 182, 8, false, "DirectX(tm) is a registered trademark of Microsoft Corp."},
    {25, 108, 171, 28, false,
     "All other product names mentioned here-in are either registered trademarks or "
     "copyrighted by their respective holders."},
    {25, 137, 171, 28, false,
     "This product, as packaged in it's original ZIP file, does not include the "
     "ColecoVision's OS ROM image nor game cartridge ROM images."},
    {25, 167, 171, 19, false,
     "Read the ZantorWin.txt file packaged with Zantor for more information."},
    {25, 187, 178, 21, false,
     "See the project's README for newer versions and where to find them."},
};

QLabel* AddText(QWidget* parent, const DialogUnits& units, const AboutText& text) {
  auto* label = new QLabel(QString::fromUtf8(text.text), parent);
  label->setGeometry(units.Rect(text.x, text.y, text.width, text.height));
  label->setAlignment((text.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("dialog104"));
  setWindowTitle(QStringLiteral("About ZantorWin 97 (2.00c)"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  const DialogUnits units(*this);
  setFixedSize(units.X(kWidth), units.Y(kHeight));

  auto* frame = new QGroupBox(this);
  frame->setGeometry(units.Rect(7, 3, 210, 209));

  QPixmap icon;
  icon.loadFromData(reinterpret_cast<const uchar*>(IconPng(kProgramIcon).data()),
                    static_cast<uint>(IconPng(kProgramIcon).size()));
  // An icon control takes the icon's own size, whatever the template says.
  for (const int x : {9, 194}) {
    auto* image = new QLabel(this);
    image->setPixmap(icon);
    image->setGeometry(QRect(QPoint(units.X(x), units.Y(9)), icon.size()));
  }

  QLabel* title = AddText(this, units, {31, 15, 162, 10, true, "<Appliciation Title>"});
  title->setObjectName(QStringLiteral("control%1").arg(kTitleControl));
  for (const AboutText& text : kTexts) AddText(this, units, text);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("control1"));
  ok->setDefault(true);
  ok->setGeometry(units.Rect(87, 220, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  title->setText(QString::fromStdString(WindowCaption()));
}

void ShowAboutBox(QWidget* owner) {
  AboutBox box(owner);
  box.exec();
}
