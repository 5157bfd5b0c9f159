// SPDX-License-Identifier: MIT
// The properties sheet: the pages "Emulation", "Sound" (only with a sound device), "Input
// Devices" and "Display", with OK, Cancel and Apply.
//
// The tab widget builds every page at once, but a page reads its settings only when it is
// first shown, and only pages that have been shown apply: in page order, on OK (also while
// Apply is grey) and on Apply. A page that refuses stops the apply; the sheet stays open on
// it, and the pages applied before it stay applied. Apply is enabled once a page marks
// itself changed (its own writes while it fills its controls on first showing do not
// count) and greyed again after an apply that every page accepted. Cancel applies nothing
// more; what an earlier Apply did stays.
//
// Threads: user-interface thread, with EmulationLock held by the properties command for
// the whole life of the sheet.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class DisplayPage;
class EmulationPage;
class InputDevicesPage;
class JoystickHost;
class MainWindow;
class QPushButton;
class QTabWidget;
class SoundPage;

// The start page that stands for the Display page, wherever it is.
inline constexpr int kDisplayPage = 3;

class PropertiesSheet : public QDialog {
  Q_OBJECT

 public:
  // `startPage`: 0 Emulation, 1 Sound, 2 Input Devices, kDisplayPage Display; without a
  // Sound page the ones after it come one earlier.
  // The joystick host fills the Input Devices page's device lists.
  PropertiesSheet(MainWindow& owner, int startPage, JoystickHost& joysticks);

  QTabWidget* Tabs() const { return tabs; }
  QPushButton* OkButton() const { return okButton; }
  QPushButton* CancelButton() const { return cancelButton; }
  QPushButton* ApplyButton() const { return applyButton; }
  EmulationPage* GetEmulationPage() const { return emulationPage; }
  SoundPage* GetSoundPage() const { return soundPage; }  // null without a sound device
  InputDevicesPage* GetInputDevicesPage() const { return inputPage; }
  DisplayPage* GetDisplayPage() const { return displayPage; }

  // Applies the shown pages in order; false when one refused.
  bool ApplyPages();

 private:
  struct Page {
    QWidget* widget;
    std::function<void()> initialize;
    std::function<bool()> apply;
    bool shown = false;
  };

  void AddPage(QWidget* widget, int title, std::function<void()> initialize,
               std::function<bool()> apply);
  void MarkChanged();
  void OnPageShown(int index);
  void OnOk();

  std::vector<Page> pages;
  bool initializing = false;
  QTabWidget* tabs;
  QPushButton* okButton;
  QPushButton* cancelButton;
  QPushButton* applyButton;
  EmulationPage* emulationPage = nullptr;
  SoundPage* soundPage = nullptr;
  InputDevicesPage* inputPage = nullptr;
  DisplayPage* displayPage = nullptr;
};

// The properties command's sheet, modal over the window; returns when it closes.
void ShowPropertiesSheet(MainWindow& owner, int startPage);
void ShowPropertiesSheet(MainWindow& owner, int startPage, JoystickHost& joysticks);
