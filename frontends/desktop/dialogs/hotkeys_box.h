// SPDX-License-Identifier: MIT
// The Input Devices page's "Program keys" box: the program's own keys (hotkeys.h), one
// chosen in the list, its key caught by the key-capture window and its modifier picked
// beside it. It edits a working copy; the page checks it against itself and against the
// controllers' keys (CheckKeys) before the copy is applied.
//
// Threads: user-interface thread only.
#pragma once

#include <QGroupBox>

#include "frontends/desktop/hotkeys.h"
#include "host/input/key_map.h"

class MessageBoxes;
class QComboBox;
class QPushButton;

class HotkeysBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit HotkeysBox(QWidget* parent = nullptr);

  void SetKeys(const Hotkeys& keys);
  const Hotkeys& Keys() const { return keys; }
  // 1 = no objection, 0 = refuse: two program keys one press would trigger both (refused
  // with a box), or a program key on a controller's key (a box asks whether to choose
  // another, Yes refuses).
  int CheckKeys(const std::array<KeyMap, 2>& maps, MessageBoxes& messages) const;

 Q_SIGNALS:
  void changed();

 private:
  void ShowSelected();
  void OnCaptureKey();
  void OnModifierChanged();

  Hotkeys keys = DefaultHotkeys();
  QComboBox* actions;
  QPushButton* key;
  QComboBox* modifier;
};
