// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/hotkeys_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <cstdio>

#include "frontends/desktop/dialogs/dialog_controls.h"
#include "frontends/desktop/dialogs/key_trap_window.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "host/input/physical_keys.h"
#include "resources/string_table.h"

namespace {

constexpr uint32_t kModifierChoices[] = {0, kHotkeyShift, kHotkeyCtrl, kHotkeyAlt};

}  // namespace

HotkeysBox::HotkeysBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Program keys"), parent),
      actions(Named(new QComboBox(this), 1190)),
      key(Named(new QPushButton(this), 1191)),
      modifier(Named(new QComboBox(this), 1192)) {
  for (int action = 0; action < kHotkeyCount; ++action) {
    actions->addItem(QString::fromStdString(HotkeyActionName(action)));
  }
  for (const char* name : {"No modifier", "Shift", "Ctrl", "Alt"}) {
    modifier->addItem(QString::fromUtf8(name));
  }
  key->setAutoDefault(false);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Command:"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Key:"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("With:"), this), 0, 2);
  grid->addWidget(actions, 1, 0);
  grid->addWidget(key, 1, 1);
  grid->addWidget(modifier, 1, 2);
  for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
  connect(actions, &QComboBox::currentIndexChanged, this, [this] { ShowSelected(); });
  connect(key, &QPushButton::clicked, this, [this] {
    OnCaptureKey();
    Q_EMIT changed();
  });
  connect(modifier, &QComboBox::currentIndexChanged, this, [this] {
    OnModifierChanged();
    Q_EMIT changed();
  });
  ShowSelected();
}

void HotkeysBox::SetKeys(const Hotkeys& edited) {
  keys = edited;
  ShowSelected();
}

void HotkeysBox::ShowSelected() {
  const int action = actions->currentIndex();
  if (action < 0 || action >= kHotkeyCount) return;
  const Hotkey& hotkey = keys[action];
  const PhysicalKey* physical = FindKeyByXkbCode(hotkey.xkbCode);
  key->setText(
      physical != nullptr
          ? QString::fromUtf8(physical->name).replace(QLatin1Char('&'), QStringLiteral("&&"))
          : QStringLiteral("(none)"));
  const QSignalBlocker blocker(modifier);
  modifier->setCurrentIndex(0);
  for (int i = 0; i < int(std::size(kModifierChoices)); ++i) {
    if (kModifierChoices[i] == hotkey.modifiers) modifier->setCurrentIndex(i);
  }
  // The held keys act with any modifier.
  modifier->setEnabled(!IsHeldHotkey(action));
}

void HotkeysBox::OnCaptureKey() {
  const int action = actions->currentIndex();
  if (action < 0 || action >= kHotkeyCount) return;
  KeyMapEntry entry;
  CaptureKey(window(), entry);
  const PhysicalKey* physical = FindKeyByKeyMapCodes(entry.keyCode, entry.keyData);
  if (entry.keyCode != 0 && physical != nullptr) keys[action].xkbCode = physical->xkbCode;
  ShowSelected();
}

void HotkeysBox::OnModifierChanged() {
  const int action = actions->currentIndex();
  const int choice = modifier->currentIndex();
  if (action < 0 || action >= kHotkeyCount || choice < 0) return;
  keys[action].modifiers = IsHeldHotkey(action) ? 0 : kModifierChoices[choice];
}

int HotkeysBox::CheckKeys(const std::array<KeyMap, 2>& maps, MessageBoxes& messages) const {
  for (int a = 0; a < kHotkeyCount; ++a) {
    for (int b = a + 1; b < kHotkeyCount; ++b) {
      if (!HotkeysClash(a, keys[a], b, keys[b])) continue;
      messages.ShowMessage(FormatText(StringTable::kMsgHotkeyTwice, HotkeyName(keys[a]).c_str(),
                                      HotkeyActionName(a).c_str(), HotkeyActionName(b).c_str()),
                           MessageKind::Ok);
      return 0;
    }
  }
  for (int a = 0; a < kHotkeyCount; ++a) {
    for (int controller = 0; controller < 2; ++controller) {
      for (int entry = 0; entry < kKeyMapEntries; ++entry) {
        if (!HotkeyUsesKey(a, keys[a], maps[controller][entry])) continue;
        const std::string controllerName = StringTable::Get(
            controller == 0 ? StringTable::kPrimaryName : StringTable::kSecondaryName);
        if (messages.ShowMessage(
                FormatText(StringTable::kMsgHotkeyController, HotkeyName(keys[a]).c_str(),
                           HotkeyActionName(a).c_str(), controllerName.c_str(),
                           GetInputName(entry).c_str()),
                MessageKind::YesNo) == kButtonYes) {
          return 0;
        }
      }
    }
  }
  return 1;
}
