// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/display_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frontends/desktop/main_window.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

DisplayPage::DisplayPage(MainWindow& window, QWidget* parent) : QWidget(parent), owner(window) {
  setObjectName(QStringLiteral("displayPage"));

  auto* scaling = new QGroupBox(QStringLiteral(" Picture in the Window "), this);
  stretch = Named(new QRadioButton(QStringLiteral("&Stretch over the whole window"), scaling),
                  "scalingStretch");
  fit = Named(new QRadioButton(QStringLiteral("&Fit: as large as fits, its shape kept"), scaling),
              "scalingFit");
  integer = Named(
      new QRadioButton(QStringLiteral("&Whole multiples: the largest that fits, every pixel alike"),
                       scaling),
      "scalingInteger");
  consoleAspect =
      Named(new QCheckBox(QStringLiteral("The console's &pixel shape (8:7, as on a television)"),
                          scaling),
            "pixelAspect");
  smooth = Named(new QCheckBox(QStringLiteral("S&mooth scaling (sharp when off)"), scaling),
                 "smoothScaling");
  auto* scalingLayout = new QVBoxLayout(scaling);
  for (QWidget* control :
       std::initializer_list<QWidget*>{stretch, fit, integer, consoleAspect, smooth})
    scalingLayout->addWidget(control);

  auto* effect = new QGroupBox(QStringLiteral(" Television Look "), this);
  noEffect = Named(new QRadioButton(QStringLiteral("&None"), effect), "effectNone");
  scanlines = Named(new QRadioButton(QStringLiteral("Scan&lines"), effect), "effectScanlines");
  shadowMask = Named(new QRadioButton(QStringLiteral("Scanlines and a shadow m&ask"), effect),
                     "effectShadowMask");
  auto* effectLayout = new QVBoxLayout(effect);
  for (QRadioButton* button : {noEffect, scanlines, shadowMask}) effectLayout->addWidget(button);

  border = Named(new QCheckBox(QStringLiteral("Screenshots (F12) with the &border: 272 x 208, "
                                              "else 256 x 192"),
                               this),
                 "screenshotBorder");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scaling);
  layout->addWidget(effect);
  layout->addWidget(border);
  layout->addStretch(1);

  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           stretch, fit, integer, consoleAspect, smooth, noEffect, scanlines, shadowMask, border}) {
    connect(button, &QAbstractButton::clicked, this, &DisplayPage::changed);
  }
}

void DisplayPage::Initialize() {
  (owner.Scaling == 2 ? integer : owner.Scaling == 1 ? fit : stretch)->setChecked(true);
  consoleAspect->setChecked(owner.PixelAspect != 0);
  smooth->setChecked(owner.SmoothScaling != 0);
  (owner.CrtEffect == 2   ? shadowMask
   : owner.CrtEffect == 1 ? scanlines
                          : noEffect)
      ->setChecked(true);
  border->setChecked(owner.ScreenshotBorder != 0);
}

bool DisplayPage::Apply() {
  owner.Scaling = integer->isChecked() ? 2 : fit->isChecked() ? 1 : 0;
  owner.PixelAspect = consoleAspect->isChecked() ? 1 : 0;
  owner.SmoothScaling = smooth->isChecked() ? 1 : 0;
  owner.CrtEffect = shadowMask->isChecked() ? 2 : scanlines->isChecked() ? 1 : 0;
  owner.ScreenshotBorder = border->isChecked() ? 1 : 0;
  owner.ApplyDisplayOptions();
  return true;
}
