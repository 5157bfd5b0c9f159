// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/key_trap_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "host/input/physical_keys.h"
#include "resources/string_table.h"

namespace {

// Runs a small modal dialog that turns one key press into a key-map entry. CaptureKey opens it,
// event() takes the key presses before QDialog can act on them, and OnKeyDown either writes the
// entry and closes the window or leaves both as they are. The entry is held by reference, so it
// must outlive the window.
constexpr size_t kPromptCapacity = 64;

constexpr uint8_t kF10 = 0x79;
constexpr uint8_t kIgnoredKeys[] = {0x12, 0xA4, 0xA5, 0x90, 0x14, 0x13, 0x91};

// Compares the general and the side-specific code, so a key is caught by either one.
bool Ignored(const PhysicalKey& key) {
  for (const uint8_t code : kIgnoredKeys) {
    if (key.virtualKey == code || key.sideVirtualKey == code) return true;
  }
  return key.virtualKey == kF10;
}

}  // namespace

KeyTrapWindow::KeyTrapWindow(KeyMapEntry& target, QWidget* owner) : QDialog(owner), entry(target) {
  setObjectName(QStringLiteral("KeyTrapWindow"));
  prompt = QString::fromStdString(StringTable::Load(StringTable::kKeyPrompt, kPromptCapacity));
  setWindowTitle(QString::fromStdString(StringTable::Get(StringTable::kKeyCaptureTitle)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::StrongFocus);
}

bool KeyTrapWindow::OnKeyDown(uint32_t xkbCode, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::AltModifier) return false;
  const PhysicalKey* key = FindKeyByXkbCode(xkbCode);
  if (key == nullptr || Ignored(*key)) return false;
  // Only the key's code and data are written; the entry's device and button stay as they were.
  entry.keyCode = key->virtualKey;
  entry.keyData = key->KeyData();
  accept();
  return true;
}

// Every key press is the capture's, before focus moves or the dialog's Escape and Enter.
bool KeyTrapWindow::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    OnKeyDown(key->nativeScanCode(), key->modifiers());
    return true;
  }
  // Accepting the override makes Qt deliver the key as an ordinary press instead of triggering a
  // shortcut.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QDialog::event(event);
}

void KeyTrapWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, prompt);
}

void KeyTrapWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (parentWidget() != nullptr) {
    const QRect owner = parentWidget()->window()->frameGeometry();
    // Half the window's size, 150 by 50, is taken from the owner's centre to get the top left
    // corner.
    move(owner.center() - QPoint(width() / 2, height() / 2));
  }
  setFocus();
}

void CaptureKey(QWidget* owner, KeyMapEntry& entry) {
  KeyTrapWindow window(entry, owner);
  window.exec();
  if (owner != nullptr) {
    owner->activateWindow();
    owner->setFocus();
  }
}
