// SPDX-License-Identifier: MIT
// The key-capture window (window class KeyTrapWindow): a small modal window over its owner
// that shows "Press desired key..." and stores the first key pressed into a key-map entry,
// as the physical key table's virtual-key code and key data for the key's xkb code.
//
// Ignored, and the window stays: presses with Alt held and F10 (the keys the original host
// delivers as system keys), the Alt keys, Num Lock, Caps Lock, Pause and Scroll Lock, and
// keys the table does not know. Escape is a key like any other. The close box ends the
// capture and leaves the entry as it was.
//
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "host/input/key_map.h"

class KeyTrapWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 100;

  KeyTrapWindow(KeyMapEntry& entry, QWidget* owner);

  // The capture decision for one key press; true when the entry was written.
  bool OnKeyDown(uint32_t xkbCode, Qt::KeyboardModifiers modifiers);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  KeyMapEntry& entry;
  QString prompt;
};

// Runs the capture window modally over `owner`; returns when it has closed.
void CaptureKey(QWidget* owner, KeyMapEntry& entry);
