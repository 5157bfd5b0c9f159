// SPDX-License-Identifier: MIT
// The "Emulation" page of the properties sheet: speed-control method, CPU
// speed lock, NMI frequency, video refresh rate, the invalid-instruction trap, the sprite
// limit, the Super Game Module and rewinding. Apply writes the MainWindow's fields and sets
// the machine's speed control, sprite limit and the rewind ring at once; the module is
// attached or removed at the next reset.
//
// The edits lead and the sliders follow: a change of an edit's text (typed or written)
// moves its slider, while a slider writes its edit only on the user's own actions
// (actionTriggered). Changing the slider on every value change would snap a half-typed
// "4" to the minimum of 10. Each edit change marks the page changed, also the two writes
// of Initialize (which the sheet does not count as a change).
//
// Threads: user-interface thread, with EmulationLock held by the properties command.
#pragma once

#include <QWidget>
#include <cstdint>

class MainWindow;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class EmulationPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr uint32_t kMinNmiFrequency = 10;
  static constexpr uint32_t kMaxNmiFrequency = 80;
  static constexpr int32_t kMinRefreshRate = 1;
  static constexpr int32_t kMaxRefreshRate = 12;

  explicit EmulationPage(MainWindow& owner, QWidget* parent = nullptr);

  // Fills the controls from the MainWindow's fields.
  void Initialize();
  // Always accepted. Numbers outside a slider's range, or no number, are clamped to it.
  bool Apply();

 Q_SIGNALS:
  void changed();

 private:
  // The radio button of a stored NMIControlType; none for a value out of range.
  void SelectSpeedControl(uint32_t mode);
  void SetNmiControlsEnabled(bool enabled);
  void OnDefaultNmi();
  void OnEditChanged(QLineEdit* edit, QSlider* slider);
  void OnSliderAction(QSlider* slider, QLineEdit* edit);
  void OnDefaults();
  // Writes `value` into the edit; like a written text, it raises the edit's change even
  // when the text stays the same.
  void WriteNumber(QLineEdit* edit, uint32_t value);

  MainWindow& owner;
  QRadioButton* timer;     // 1015
  QRadioButton* dynamic;   // 1016
  QRadioButton* fixed;     // 1023
  QCheckBox* lockSpeed;    // 1042
  QCheckBox* defaultNmi;   // 1019
  QLabel* nmiLabel;        // 1038
  QLineEdit* nmiEdit;      // 1020
  QLabel* nmiMin;          // 1046
  QLabel* nmiMax;          // 1048
  QSlider* nmiSlider;      // 1006
  QLineEdit* refreshEdit;  // 1021
  QSlider* refreshSlider;  // 1047
  QCheckBox* trap;         // 1024
  QCheckBox* spriteLimit;  // 1050
  QCheckBox* module;       // SuperGameModule
  QCheckBox* rewind;       // Rewind
  QCheckBox* vramTiming;   // VramTiming
  QCheckBox* pal;          // Region
  QPushButton* defaults;   // 1022
};

// The unsigned decimal number in `text`: 0 when it holds no number (as a failed read of
// the edit gives), saturating at the largest 32-bit value.
uint32_t ReadUnsigned(const QString& text);
