// SPDX-License-Identifier: MIT
// The "Display" page of the properties sheet: how the picture sits in the window (stretched,
// fitted with its aspect kept, or whole multiples), the console's 8:7 pixels, smooth or
// sharp scaling, the scanline and shadow-mask effect, and whether screenshots keep the
// border. Apply writes the MainWindow's fields and shows the picture so at once.
//
// Threads: user-interface thread, with EmulationLock held by the properties command.
#pragma once

#include <QWidget>

class MainWindow;
class QCheckBox;
class QRadioButton;

class DisplayPage : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayPage(MainWindow& owner, QWidget* parent = nullptr);

  // Fills the controls from the MainWindow's fields.
  void Initialize();
  // Always accepted.
  bool Apply();

 Q_SIGNALS:
  void changed();

 private:
  MainWindow& owner;
  QRadioButton* stretch;
  QRadioButton* fit;
  QRadioButton* integer;
  QCheckBox* consoleAspect;
  QCheckBox* smooth;
  QRadioButton* noEffect;
  QRadioButton* scanlines;
  QRadioButton* shadowMask;
  QCheckBox* border;
};
