// SPDX-License-Identifier: MIT
// The "Sound" page of the properties sheet: sound on or off, the volume, the console
// chip's four channel enables and the module chip's tone and noise switches. Apply writes
// the MainWindow's fields and sets the volume and the channels in the machine at once; the on/off
// choice is applied by the properties command when the sheet closes. Moving the volume slider alone
// does not mark the page changed.
//
// Threads: user-interface thread, with EmulationLock held by the properties command.
#pragma once

#include <QWidget>
#include <array>

class MainWindow;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class SoundPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxVolumeLevel = 14;

  explicit SoundPage(MainWindow& owner, QWidget* parent = nullptr);

  void Initialize();
  bool Apply();

 Q_SIGNALS:
  void changed();

 private:
  void SetVolumeControlsEnabled(bool enabled);
  void OnDefaults();

  MainWindow& owner;
  QRadioButton* soundOff;              // 1032
  QRadioButton* soundOn;               // 1034
  QSlider* volume;                     // 1056
  QLabel* high;                        // 1057
  QLabel* low;                         // 1058
  std::array<QCheckBox*, 4> channels;  // 1028-1031
  std::array<QCheckBox*, 2> module;    // 1038-1039: the module chip's tones and noise
  QRadioButton* wave;                  // 1036
  QRadioButton* midi;                  // 1037
};
