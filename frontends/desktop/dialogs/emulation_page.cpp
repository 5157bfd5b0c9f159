// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/emulation_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "frontends/desktop/dialogs/dialog_controls.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"

namespace {

// The console's own, which the "default NMI frequency" box stands for.
constexpr uint32_t kDefaultNmiFrequency = 60;

QSlider* MakeSlider(int id, int minimum, int maximum, int tick, QWidget* parent) {
  auto* slider = Named(new QSlider(Qt::Horizontal, parent), id);
  slider->setRange(minimum, maximum);
  slider->setTickInterval(tick);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setPageStep(tick);
  return slider;
}

}  // namespace

uint32_t ReadUnsigned(const QString& text) {
  const QString digits = text.trimmed();
  if (digits.isEmpty()) return 0;
  uint64_t value = 0;
  for (const QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c.unicode() - '0'),
                               std::numeric_limits<uint32_t>::max());
  }
  return static_cast<uint32_t>(value);
}

EmulationPage::EmulationPage(MainWindow& window, QWidget* parent) : QWidget(parent), owner(window) {
  setObjectName(QStringLiteral("dialog108"));

  auto* method = new QGroupBox(QStringLiteral(" Speed Control Method "), this);
  timer = Named(new QRadioButton(
                    QStringLiteral("Use a &high-resolution timer to control game speed."), method),
                1015);
  dynamic = Named(
      new QRadioButton(QStringLiteral("Use dynamic emulated-cycle &counting to control game speed"),
                       method),
      1016);
  fixed = Named(
      new QRadioButton(QStringLiteral("&NONE (Warning: Games may be way to fast to play)"), method),
      1023);
  auto* methodLayout = new QVBoxLayout(method);
  for (QRadioButton* button : {timer, dynamic, fixed}) methodLayout->addWidget(button);

  auto* settings = new QGroupBox(QStringLiteral(" Speed Control Settings "), this);
  lockSpeed =
      Named(new QCheckBox(QStringLiteral("&Lock CPU emulation at 3.58Mhz"), settings), 1042);
  defaultNmi = Named(
      new QCheckBox(QStringLiteral("&Use ColecoVision's default NMI frequency"), settings), 1019);
  nmiLabel = Named(new QLabel(QStringLiteral("N&MI Frequency:"), settings), 1038);
  nmiEdit = Named(new QLineEdit(settings), 1020);
  nmiMin = Named(new QLabel(QStringLiteral("1&0"), settings), 1046);
  nmiMax = Named(new QLabel(QStringLiteral("80"), settings), 1048);
  nmiSlider = MakeSlider(1006, int(kMinNmiFrequency), int(kMaxNmiFrequency), 5, settings);
  auto* refreshLabel = Named(new QLabel(QStringLiteral("&Video refresh rate:"), settings), 1040);
  refreshEdit = Named(new QLineEdit(settings), 1021);
  auto* refreshMin = new QLabel(QStringLiteral("&1"), settings);
  auto* refreshMax = new QLabel(QStringLiteral("12"), settings);
  refreshSlider = MakeSlider(1047, kMinRefreshRate, kMaxRefreshRate, 1, settings);
  // The number counts frames per picture shown, which its name does not say.
  auto* refreshNote = new QLabel(
      QStringLiteral("1 shows every frame; a higher number shows fewer pictures."), settings);
  refreshNote->setObjectName(QStringLiteral("refreshHelp"));
  const QString refreshTip = QStringLiteral(
      "Frames per picture shown: 1 shows every frame, 2 every second frame, 3 "
      "every third, and so on.");
  for (QWidget* control : std::initializer_list<QWidget*>{refreshLabel, refreshEdit, refreshSlider})
    control->setToolTip(refreshTip);
  nmiLabel->setBuddy(nmiEdit);
  nmiMin->setBuddy(nmiSlider);
  refreshLabel->setBuddy(refreshEdit);
  refreshMin->setBuddy(refreshSlider);
  for (QLabel* label : {nmiLabel, refreshLabel})
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLineEdit* edit : {nmiEdit, refreshEdit})
    edit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);

  auto* grid = new QGridLayout(settings);
  grid->addWidget(lockSpeed, 0, 0, 1, 5);
  grid->addWidget(defaultNmi, 1, 0, 1, 5);
  grid->addWidget(nmiLabel, 2, 0);
  grid->addWidget(nmiEdit, 2, 1);
  grid->addWidget(nmiMin, 2, 2);
  grid->addWidget(nmiSlider, 2, 3);
  grid->addWidget(nmiMax, 2, 4);
  grid->addWidget(refreshLabel, 3, 0);
  grid->addWidget(refreshEdit, 3, 1);
  grid->addWidget(refreshMin, 3, 2, Qt::AlignRight);
  grid->addWidget(refreshSlider, 3, 3);
  grid->addWidget(refreshMax, 3, 4);
  grid->addWidget(refreshNote, 4, 0, 1, 5, Qt::AlignRight);
  grid->setColumnStretch(3, 1);

  trap = Named(
      new QCheckBox(QStringLiteral("&Trap execution of invalid Z80 instruction sequences."), this),
      1024);
  spriteLimit =
      Named(new QCheckBox(QStringLiteral("Draw at most four &sprites a line, as the console does."),
                          this),
            1050);
  module = new QCheckBox(
      QStringLiteral("Super &Game Module attached (takes effect at the next reset)"), this);
  module->setObjectName(QStringLiteral("superGameModule"));
  rewind = new QCheckBox(
      QStringLiteral("&Rewind: keep the last 20 seconds, to step back while Backspace is held"),
      this);
  rewind->setObjectName(QStringLiteral("rewind"));
  vramTiming = new QCheckBox(
      QStringLiteral("&VRAM timing: an access too soon after the last is lost, as on the console"),
      this);
  vramTiming->setObjectName(QStringLiteral("vramTiming"));
  pal = new QCheckBox(
      QStringLiteral(
          "&PAL console: 313 lines, 50 frames a second (takes effect at the next reset)"),
      this);
  pal->setObjectName(QStringLiteral("region"));
  defaults = Named(new QPushButton(QStringLiteral("&Defaults"), this), 1022);
  defaults->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(trap, 1);
  bottom->addWidget(defaults);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(method);
  layout->addWidget(settings);
  layout->addWidget(spriteLimit);
  layout->addLayout(bottom);
  layout->addWidget(module);
  layout->addWidget(rewind);
  layout->addWidget(vramTiming);
  layout->addWidget(pal);
  layout->addStretch(1);

  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           timer, dynamic, fixed, trap, lockSpeed, spriteLimit, module, rewind, vramTiming, pal}) {
    connect(button, &QAbstractButton::clicked, this, &EmulationPage::changed);
  }
  connect(defaultNmi, &QAbstractButton::clicked, this, [this] {
    OnDefaultNmi();
    Q_EMIT changed();
  });
  connect(nmiEdit, &QLineEdit::textChanged, this, [this] { OnEditChanged(nmiEdit, nmiSlider); });
  connect(refreshEdit, &QLineEdit::textChanged, this,
          [this] { OnEditChanged(refreshEdit, refreshSlider); });
  connect(nmiSlider, &QAbstractSlider::actionTriggered, this,
          [this] { OnSliderAction(nmiSlider, nmiEdit); });
  connect(refreshSlider, &QAbstractSlider::actionTriggered, this,
          [this] { OnSliderAction(refreshSlider, refreshEdit); });
  connect(defaults, &QAbstractButton::clicked, this, [this] {
    OnDefaults();
    Q_EMIT changed();
  });
}

void EmulationPage::Initialize() {
  SelectSpeedControl(owner.NMIControlType);
  WriteNumber(nmiEdit, owner.NMIFrequency);
  WriteNumber(refreshEdit, static_cast<uint32_t>(owner.VideoRefreshRate.load()));
  lockSpeed->setChecked(owner.LockCPUSpeed != 0);
  defaultNmi->setChecked(owner.NMIFrequency == kDefaultNmiFrequency);
  SetNmiControlsEnabled(!defaultNmi->isChecked());
  trap->setChecked(owner.TrapInvalidOps != 0);
  spriteLimit->setChecked(owner.SpriteLimit != 0);
  module->setChecked(owner.SuperGameModule != 0);
  rewind->setChecked(owner.Rewind != 0);
  vramTiming->setChecked(owner.VramTiming != 0);
  pal->setChecked(owner.Region != 0);
}

void EmulationPage::SelectSpeedControl(uint32_t mode) {
  switch (mode) {
    case 1: timer->setChecked(true); break;
    case 2: dynamic->setChecked(true); break;
    case 0: fixed->setChecked(true); break;
    default: break;
  }
}

void EmulationPage::SetNmiControlsEnabled(bool enabled) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{nmiLabel, nmiEdit, nmiSlider, nmiMin, nmiMax}) {
    control->setEnabled(enabled);
  }
}

void EmulationPage::OnDefaultNmi() {
  if (defaultNmi->isChecked()) {
    WriteNumber(nmiEdit, kDefaultNmiFrequency);
    nmiSlider->setValue(int(kDefaultNmiFrequency));
    SetNmiControlsEnabled(false);
  } else {
    SetNmiControlsEnabled(true);
  }
}

void EmulationPage::OnEditChanged(QLineEdit* edit, QSlider* slider) {
  // The slider clamps what is outside its range.
  slider->setValue(static_cast<int>(std::min<uint32_t>(ReadUnsigned(edit->text()), 1u << 30)));
  Q_EMIT changed();
}

void EmulationPage::OnSliderAction(QSlider* slider, QLineEdit* edit) {
  // Emitted before the value follows the action: the position is where the thumb goes.
  WriteNumber(edit, static_cast<uint32_t>(slider->sliderPosition()));
}

void EmulationPage::WriteNumber(QLineEdit* edit, uint32_t value) {
  const QString text = QString::number(value);
  if (edit->text() == text) {
    OnEditChanged(edit, edit == nmiEdit ? nmiSlider : refreshSlider);
  } else {
    edit->setText(text);
  }
}

// The values of a fresh configuration, so that the two cannot drift apart.
void EmulationPage::OnDefaults() {
  const StoredSettings fresh;
  SelectSpeedControl(fresh.NMIControlType);
  WriteNumber(nmiEdit, fresh.NMIFrequency);
  WriteNumber(refreshEdit, static_cast<uint32_t>(fresh.VideoRefreshRate));
  lockSpeed->setChecked(fresh.LockCPUSpeed != 0);
  defaultNmi->setChecked(fresh.NMIFrequency == kDefaultNmiFrequency);
  SetNmiControlsEnabled(!defaultNmi->isChecked());
  trap->setChecked(fresh.TrapInvalidOps != 0);
  spriteLimit->setChecked(fresh.SpriteLimit != 0);
  module->setChecked(fresh.SuperGameModule != 0);
  rewind->setChecked(fresh.Rewind != 0);
  vramTiming->setChecked(fresh.VramTiming != 0);
  pal->setChecked(fresh.Region == 1);
}

bool EmulationPage::Apply() {
  const uint32_t mode = timer->isChecked() ? 1 : dynamic->isChecked() ? 2 : 0;
  owner.NMIControlType = mode;
  owner.LockCPUSpeed = lockSpeed->isChecked() ? 1 : 0;
  owner.NMIFrequency = defaultNmi->isChecked() ? kDefaultNmiFrequency
                                               : std::clamp(ReadUnsigned(nmiEdit->text()),
                                                            kMinNmiFrequency, kMaxNmiFrequency);
  owner.VideoRefreshRate.store(static_cast<int32_t>(
      std::clamp<uint32_t>(ReadUnsigned(refreshEdit->text()), kMinRefreshRate, kMaxRefreshRate)));
  owner.TrapInvalidOps = trap->isChecked() ? 1 : 0;
  owner.SpriteLimit = spriteLimit->isChecked() ? 1 : 0;
  owner.SuperGameModule = module->isChecked() ? 1 : 0;
  owner.VramTiming = vramTiming->isChecked() ? 1 : 0;
  owner.Region = pal->isChecked() ? 1 : 0;
  owner.ApplyMachineOptions();
  owner.Rewind = rewind->isChecked() ? 1 : 0;
  owner.Time().SetEnabled(owner.Rewind != 0);
  owner.Time().SetFrameRate(owner.NMIFrequency);
  return true;
}
