// SPDX-License-Identifier: MIT
// The "Input Devices" page of the properties sheet: for each controller, what is plugged
// into its port (the Roller Controller takes both), what drives its joystick directions
// (the keyboard or a host joystick) and which key or joystick button stands for each of its
// inputs (those its type has: the purple and blue buttons, the pedal, the spinner's turns);
// and how fast a spinner key turns. The page edits working copies; ApplyPage checks the
// key maps for conflicting mappings and, when the user accepts them, copies everything into
// the program's host input configuration.
//
// Lists are changed by the page itself with their signals blocked, so a list's
// currentIndexChanged is always the user's own selection.
//
// Threads: user-interface thread, with EmulationLock held by the properties command (the
// configuration is the one the poll reads).
#pragma once

#include <QWidget>
#include <array>

#include "host/input/host_input.h"
#include "host/input/key_map.h"

class MessageBoxes;
class QComboBox;
class QPushButton;
class QSpinBox;

class InputDevicesPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kApplied = 0;
  static constexpr int kRefused = 2;

  // `settings` is the configuration edited; `messages` shows the conflict messages.
  InputDevicesPage(HostInput& settings, JoystickHost& joysticks, MessageBoxes& messages,
                   QWidget* parent = nullptr);

  // Takes the working copies and fills the lists.
  void Initialize();
  // kApplied, or kRefused when a conflict check refused (nothing copied).
  int ApplyPage();
  // 1 = no objection, 0 = refuse; `a` and `b` are controller numbers.
  int CheckMappings(int a, int b);
  // The first entry of controller a's working map that stands for the same key or
  // joystick button as `entry`, or -1.
  int FindMatchingEntry(int a, const KeyMapEntry& entry) const;

  const std::array<int32_t, 2>& WorkingSources() const { return sources; }
  const std::array<KeyMap, 2>& WorkingMaps() const { return maps; }
  const std::array<ControllerType, 2>& WorkingTypes() const { return types; }

 Q_SIGNALS:
  void changed();

 private:
  struct Row {
    QComboBox* type;    // 1180 / 1181
    QComboBox* source;  // 1149 / 1172
    QComboBox* input;   // 1168 / 1171
    QComboBox* device;  // 1166 / 1169
    QComboBox* mapped;  // 1167 / 1170
    QPushButton* key;   // 1152 / 1153
  };

  void FillDeviceList(QComboBox* list);
  void FillInputList(int controller);
  void FillButtonList(QComboBox* list, int32_t joystick);
  KeyMapEntry* SelectedEntry(int controller);
  void ShowEntry(int controller);
  void ShowEntryDevice(int controller);
  void OnSourceChanged(int controller);
  void OnTypeChanged(int controller);
  void ShowTypes();
  void OnDeviceChanged(int controller);
  void OnButtonChanged(int controller);
  void OnCaptureKey(int controller);
  void OnDefaults();

  HostInput& settings;
  JoystickHost& joysticks;
  MessageBoxes& messages;
  std::array<Row, 2> rows{};
  QSpinBox* rate = nullptr;  // 1182
  std::array<int32_t, 2> sources{HostInput::kKeyboardSource, HostInput::kKeyboardSource};
  std::array<KeyMap, 2> maps{};
  std::array<ControllerType, 2> types{ControllerType::Hand, ControllerType::Hand};
};

// The host's name of the key in an entry's key data, at most 64 characters.
std::string HostKeyName(int32_t keyData);
