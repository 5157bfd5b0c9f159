// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/sound_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "frontends/desktop/dialogs/dialog_controls.h"
#include "frontends/desktop/main_window.h"

namespace {

// Lays out the sound controls and copies values between them and the main window's fields.
// Initialize fills the controls from the fields, Apply writes them back and then has the window
// pass the levels on; until then an edit lives only in the widgets. Initialize has to run before
// Apply, because the constructor leaves the boxes unticked and Apply stores whatever they show.
// Clicks are passed on through `changed`, while values set by code do not raise it by themselves.
constexpr int kFirstChannelControl = 1028;
constexpr int kFirstModuleControl = 1038;

}  // namespace

SoundPage::SoundPage(MainWindow& window, QWidget* parent) : QWidget(parent), owner(window) {
  setObjectName(QStringLiteral("dialog112"));

  auto* control = new QGroupBox(QStringLiteral(" Sound Channel Control "), this);
  // Radio buttons with the same parent exclude each other, so this pair and the pair in the output
  // box work as two separate groups.
  soundOff = Named(new QRadioButton(QStringLiteral("Sound &OFF"), control), 1032);
  soundOn = Named(new QRadioButton(QStringLiteral("Sound O&N"), control), 1034);
  static constexpr const char* kChannelTexts[] = {
      "Enable Tone Channel &1", "Enable Tone Channel &2", "Enable Tone Channel &3",
      "Enable Noise &Channel"};
  // The index is also the bit number in SoundChannelEnable, so the order of the texts must match
  // the bits that Initialize and Apply use.
  for (size_t i = 0; i < channels.size(); ++i) {
    channels[i] = Named(new QCheckBox(QString::fromUtf8(kChannelTexts[i]), control),
                        kFirstChannelControl + int(i));
  }
  static constexpr const char* kModuleTexts[] = {"Enable Module &Tones", "Enable Module Nois&e"};
  for (size_t i = 0; i < module.size(); ++i) {
    module[i] = Named(new QCheckBox(QString::fromUtf8(kModuleTexts[i]), control),
                      kFirstModuleControl + int(i));
  }
  auto* controlLayout = new QVBoxLayout(control);
  controlLayout->addWidget(soundOff);
  controlLayout->addWidget(soundOn);
  controlLayout->addSpacing(6);
  for (QCheckBox* channel : channels) controlLayout->addWidget(channel);
  controlLayout->addSpacing(6);
  for (QCheckBox* channel : module) controlLayout->addWidget(channel);
  controlLayout->addStretch(1);

  auto* volumeBox = new QGroupBox(QStringLiteral(" &Volume "), this);
  volume = Named(new QSlider(Qt::Vertical, volumeBox), 1056);
  // 0, the loudest, at the top; the arrow keys move the thumb the way they point.
  volume->setRange(0, kMaxVolumeLevel);
  volume->setInvertedAppearance(true);
  volume->setInvertedControls(true);
  volume->setTickPosition(QSlider::TicksBothSides);
  volume->setTickInterval(1);
  // The slider's default page step of 10 would cross most of the 0 to 14 range in one press.
  volume->setPageStep(1);
  high = Named(new QLabel(QStringLiteral("High"), volumeBox), 1057);
  low = Named(new QLabel(QStringLiteral("Low"), volumeBox), 1058);
  auto* volumeLayout = new QGridLayout(volumeBox);
  // The slider spans both rows, so that the labels in the second column sit level with its two
  // ends.
  volumeLayout->addWidget(volume, 0, 0, 2, 1);
  volumeLayout->addWidget(high, 0, 1, Qt::AlignTop);
  volumeLayout->addWidget(low, 1, 1, Qt::AlignBottom);

  auto* output = Named(new QGroupBox(QStringLiteral(" Sound Output "), this), 1035);
  wave = Named(new QRadioButton(QStringLiteral("&Wave (RIFF) device"), output), 1036);
  midi =
      Named(new QRadioButton(QStringLiteral("&MIDI device (not yet implemented)"), output), 1037);
  midi->setEnabled(false);
  auto* outputLayout = new QVBoxLayout(output);
  outputLayout->addWidget(wave);
  outputLayout->addWidget(midi);

  auto* defaults = Named(new QPushButton(QStringLiteral("&Defaults"), this), 1022);
  // A push button in a dialog is auto-default unless told otherwise, and Enter could then press it
  // in place of OK.
  defaults->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(control, 1);
  top->addWidget(volumeBox);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(output, 1);
  bottom->addWidget(defaults, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  for (QCheckBox* channel : channels) {
    // `clicked` comes from the user, while setChecked emits only `toggled`; filling the boxes in
    // Initialize therefore reports no change.
    connect(channel, &QAbstractButton::clicked, this, &SoundPage::changed);
  }
  for (QCheckBox* channel : module) {
    connect(channel, &QAbstractButton::clicked, this, &SoundPage::changed);
  }
  for (QRadioButton* button : {soundOff, soundOn}) {
    connect(button, &QAbstractButton::clicked, this, [this] {
      // The new state is already set when `clicked` arrives, so one handler can serve both buttons
      // by asking soundOn.
      SetVolumeControlsEnabled(soundOn->isChecked());
      Q_EMIT changed();
    });
  }
  connect(defaults, &QAbstractButton::clicked, this, [this] {
    // OnDefaults sets the controls from code, which emits no `clicked`, so the change has to be
    // reported here.
    OnDefaults();
    Q_EMIT changed();
  });
}

void SoundPage::Initialize() {
  (owner.SoundEnabled != 0 ? soundOn : soundOff)->setChecked(true);
  SetVolumeControlsEnabled(owner.SoundEnabled != 0);
  for (size_t i = 0; i < channels.size(); ++i) {
    // Bit i belongs to box i: a value of 0x0B (binary 1011) ticks the first, second and fourth
    // boxes and leaves the third clear.
    channels[i]->setChecked((owner.SoundChannelEnable >> i) & 1);
  }
  for (size_t i = 0; i < module.size(); ++i) {
    module[i]->setChecked((owner.ModuleSoundEnable >> i) & 1);
  }
  // The minimum is taken while the value is still unsigned: 0xFFFFFFFF becomes 14, whereas casting
  // first would turn it into -1.
  volume->setValue(static_cast<int>(std::min<uint32_t>(owner.VolumeLevel, kMaxVolumeLevel)));
  wave->setChecked(true);
}

// Greys the controls without touching their values, so Apply still stores the ticks and the volume
// while sound is off.
void SoundPage::SetVolumeControlsEnabled(bool enabled) {
  for (QCheckBox* channel : channels) channel->setEnabled(enabled);
  for (QCheckBox* channel : module) channel->setEnabled(enabled);
  for (QWidget* control : std::initializer_list<QWidget*>{volume, high, low}) {
    control->setEnabled(enabled);
  }
}

void SoundPage::OnDefaults() {
  soundOn->setChecked(true);
  for (QCheckBox* channel : channels) {
    // Enabled here one by one, because checking soundOn from code does not run the click handler
    // that would do it.
    channel->setEnabled(true);
    channel->setChecked(true);
  }
  for (QCheckBox* channel : module) {
    channel->setEnabled(true);
    channel->setChecked(true);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{volume, high, low}) {
    control->setEnabled(true);
  }
  volume->setValue(0);
  wave->setChecked(true);
}

bool SoundPage::Apply() {
  owner.SoundEnabled = soundOn->isChecked() ? 1 : 0;
  owner.VolumeLevel = static_cast<uint32_t>(std::clamp(volume->value(), 0, kMaxVolumeLevel));
  for (size_t i = 0; i < channels.size(); ++i) {
    const bool on = channels[i]->isChecked();
    // Changes bit i alone and keeps the bits that have no box: clearing the third channel (i = 2)
    // in 0xF5 gives 0xF1. The cast narrows the int result back to the field's eight bits.
    owner.SoundChannelEnable = static_cast<uint8_t>(on ? owner.SoundChannelEnable | (1u << i)
                                                       : owner.SoundChannelEnable & ~(1u << i));
  }
  for (size_t i = 0; i < module.size(); ++i) {
    const bool on = module[i]->isChecked();
    owner.ModuleSoundEnable = static_cast<uint8_t>(on ? owner.ModuleSoundEnable | (1u << i)
                                                      : owner.ModuleSoundEnable & ~(1u << i));
  }
  // Comes last, once the volume and both enable fields hold their new values.
  owner.ApplySoundLevels();
  return true;
}
