// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/input_devices_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstdio>

#include "frontends/desktop/dialogs/key_trap_window.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "host/input/physical_keys.h"
#include "resources/string_table.h"

namespace {

constexpr size_t kKeyNameCapacity = 64;
// The format is loaded as into the window's 512-character buffer, the filled-in text
// written into one of 1,024.
constexpr size_t kFormatCapacity = 512;
constexpr size_t kTextCapacity = 1024;
constexpr int kFirstDirection = kInputUp;

struct RowControls {
  int source, input, device, mapped, key;
};
constexpr RowControls kControls[2] = {{1149, 1168, 1166, 1167, 1152},
                                      {1172, 1171, 1169, 1170, 1153}};

template <typename T>
T* Named(T* widget, int id) {
  widget->setObjectName(QStringLiteral("control%1").arg(id));
  return widget;
}

template <typename... Args>
std::string FormatText(int id, Args... args) {
  const std::string format = StringTable::Load(id, kFormatCapacity);
  char text[kTextCapacity];
  std::snprintf(text, sizeof text, format.c_str(), args...);
  return text;
}

std::string ControllerName(int controller) {
  return StringTable::Get(controller == 0 ? StringTable::kPrimaryName
                                          : StringTable::kSecondaryName);
}

void SelectValue(QComboBox* list, int32_t value) {
  const QSignalBlocker blocker(list);
  list->setCurrentIndex(list->findData(value));
}

}  // namespace

std::string HostKeyName(int32_t keyData) {
  std::string name = GetKeyName(keyData);
  if (name.size() > kKeyNameCapacity) name.resize(kKeyNameCapacity);
  return name;
}

InputDevicesPage::InputDevicesPage(HostInput& edited, JoystickHost& host, MessageBoxes& boxes,
                                   QWidget* parent)
    : QWidget(parent), settings(edited), joysticks(host), messages(boxes) {
  setObjectName(QStringLiteral("dialog126"));
  auto* layout = new QVBoxLayout(this);
  static constexpr const char* kTitles[2] = {"Primary Hand Controller Emulation settings",
                                             "Secondary Hand Controller Emulation settings"};
  for (int c = 0; c < 2; ++c) {
    auto* group = new QGroupBox(QString::fromUtf8(kTitles[c]), this);
    Row& row = rows[c];
    row.source = Named(new QComboBox(group), kControls[c].source);
    row.input = Named(new QComboBox(group), kControls[c].input);
    row.device = Named(new QComboBox(group), kControls[c].device);
    row.mapped = Named(new QComboBox(group), kControls[c].mapped);
    row.key = Named(new QPushButton(group), kControls[c].key);
    row.key->setAutoDefault(false);
    row.key->hide();

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Emulate controller joystick via:"), group), 0, 0, 1,
                    2, Qt::AlignRight);
    grid->addWidget(row.source, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("ColecoVision Key:"), group), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Input device:"), group), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mapped as:"), group), 1, 2);
    grid->addWidget(row.input, 2, 0);
    grid->addWidget(row.device, 2, 1);
    // The key button lies over the "Mapped as:" list; one of the two is visible.
    grid->addWidget(row.mapped, 2, 2);
    grid->addWidget(row.key, 2, 2);
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    layout->addWidget(group);

    connect(row.source, &QComboBox::currentIndexChanged, this, [this, c] {
      OnSourceChanged(c);
      Q_EMIT changed();
    });
    connect(row.input, &QComboBox::currentIndexChanged, this, [this, c] {
      ShowEntry(c);
      Q_EMIT changed();
    });
    connect(row.device, &QComboBox::currentIndexChanged, this, [this, c] {
      ShowEntryDevice(c);
      Q_EMIT changed();
    });
    connect(row.mapped, &QComboBox::currentIndexChanged, this, [this, c] {
      OnButtonChanged(c);
      Q_EMIT changed();
    });
    connect(row.key, &QPushButton::clicked, this, [this, c] {
      OnCaptureKey(c);
      Q_EMIT changed();
    });
  }
  auto* defaults = Named(new QPushButton(QStringLiteral("&Defaults"), this), 1022);
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, [this] {
    OnDefaults();
    Q_EMIT changed();
  });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(defaults);
  layout->addLayout(bottom);
  layout->addStretch(1);
}

void InputDevicesPage::Initialize() {
  sources = settings.joystickSources;
  maps = settings.keyMaps;
  for (int c = 0; c < 2; ++c) {
    FillDeviceList(rows[c].source);
    SelectValue(rows[c].source, sources[c]);
    FillInputList(c);
    FillDeviceList(rows[c].device);
    ShowEntry(c);
  }
}

void InputDevicesPage::FillDeviceList(QComboBox* list) {
  const QSignalBlocker blocker(list);
  list->clear();
  list->addItem(QStringLiteral("Keyboard"), HostInput::kKeyboardSource);
  const int count = joysticks.GetDeviceCount();
  for (int32_t n = 0; n < count; ++n) {
    JoystickCaps caps;
    if (joysticks.GetCaps(n, caps)) list->addItem(QStringLiteral("Joystick %1").arg(n + 1), n);
  }
  list->setCurrentIndex(-1);
}

void InputDevicesPage::FillInputList(int controller) {
  QComboBox* list = rows[controller].input;
  const QSignalBlocker blocker(list);
  list->clear();
  const int count =
      sources[controller] == HostInput::kKeyboardSource ? kKeyMapEntries : kFirstDirection;
  for (int entry = 0; entry < count; ++entry) {
    list->addItem(QString::fromStdString(GetInputName(entry)));
  }
  list->setCurrentIndex(0);
}

void InputDevicesPage::FillButtonList(QComboBox* list, int32_t joystick) {
  JoystickCaps caps;
  if (!joysticks.GetCaps(joystick, caps)) return;
  const QSignalBlocker blocker(list);
  list->clear();
  for (uint32_t n = 0; n < caps.buttonCount; ++n) {
    list->addItem(QStringLiteral("Joystick Button %1").arg(n + 1), static_cast<int32_t>(n));
  }
}

KeyMapEntry* InputDevicesPage::SelectedEntry(int controller) {
  const int index = rows[controller].input->currentIndex();
  if (index < 0 || index >= kKeyMapEntries) return nullptr;
  return &maps[controller][index];
}

void InputDevicesPage::ShowEntry(int controller) {
  const KeyMapEntry* entry = SelectedEntry(controller);
  if (entry == nullptr) return;
  // A device no longer in the list keeps the list's current selection.
  QComboBox* devices = rows[controller].device;
  if (const int index = devices->findData(entry->device); index >= 0) {
    const QSignalBlocker blocker(devices);
    devices->setCurrentIndex(index);
  }
  ShowEntryDevice(controller);
}

void InputDevicesPage::ShowEntryDevice(int controller) {
  KeyMapEntry* entry = SelectedEntry(controller);
  if (entry == nullptr) return;
  const Row& row = rows[controller];
  entry->device =
      row.device->currentIndex() >= 0 ? row.device->currentData().toInt() : KeyMapEntry::kKeyboard;
  if (entry->device == KeyMapEntry::kKeyboard) {
    row.mapped->hide();
    row.key->show();
    row.key->setText(QString::fromStdString(HostKeyName(entry->keyData))
                         .replace(QLatin1Char('&'), QStringLiteral("&&")));
  } else {
    row.key->hide();
    row.mapped->show();
    FillButtonList(row.mapped, entry->device);
    SelectValue(row.mapped, entry->button);
  }
}

void InputDevicesPage::OnSourceChanged(int controller) {
  const QComboBox* list = rows[controller].source;
  if (list->currentIndex() < 0) return;
  sources[controller] = list->currentData().toInt();
  FillInputList(controller);
  ShowEntry(controller);
}

void InputDevicesPage::OnButtonChanged(int controller) {
  KeyMapEntry* entry = SelectedEntry(controller);
  const QComboBox* list = rows[controller].mapped;
  if (entry == nullptr || list->currentIndex() < 0) return;
  entry->button = list->currentData().toInt();
}

void InputDevicesPage::OnCaptureKey(int controller) {
  KeyMapEntry* entry = SelectedEntry(controller);
  if (entry == nullptr) return;
  CaptureKey(window(), *entry);
  ShowEntryDevice(controller);
}

void InputDevicesPage::OnDefaults() {
  for (int c = 0; c < 2; ++c) {
    sources[c] = HostInput::kKeyboardSource;
    ResetKeyMap(c, maps[c]);
    SelectValue(rows[c].source, HostInput::kKeyboardSource);
    OnSourceChanged(c);
  }
}

int InputDevicesPage::ApplyPage() {
  if (CheckMappings(0, 0) == 0 || CheckMappings(1, 1) == 0 || CheckMappings(0, 1) == 0) {
    return kRefused;
  }
  settings.joystickSources = sources;
  settings.keyMaps = maps;
  return kApplied;
}

int InputDevicesPage::FindMatchingEntry(int a, const KeyMapEntry& entry) const {
  for (int k = 0; k < kKeyMapEntries; ++k) {
    const KeyMapEntry& candidate = maps[a][k];
    if (candidate.device != entry.device) continue;
    const bool same = entry.device == KeyMapEntry::kKeyboard
                          ? candidate.keyCode == entry.keyCode && candidate.keyData == entry.keyData
                          : candidate.button == entry.button;
    if (same) return k;
  }
  return -1;
}

int InputDevicesPage::CheckMappings(int a, int b) {
  if (a != b && sources[a] == sources[b] && sources[a] != HostInput::kKeyboardSource) {
    if (messages.ShowMessageId(StringTable::kMsgSameJoystick, MessageKind::YesNo) == kButtonYes) {
      return 0;
    }
  }
  for (int i = 0; i < kKeyMapEntries; ++i) {
    const KeyMapEntry& e = maps[b][i];
    const int k = FindMatchingEntry(a, e);
    if (k == -1 || (a == b && k == i)) continue;
    const std::string p = GetInputName(k);
    const std::string q = GetInputName(i);
    if (e.device == KeyMapEntry::kKeyboard) {
      const std::string key = HostKeyName(e.keyData);
      if (a == b) {
        messages.ShowMessage(FormatText(StringTable::kMsgKeyTwice, key.c_str(),
                                        ControllerName(a).c_str(), p.c_str(), q.c_str()),
                             MessageKind::Ok);
        return 0;
      }
      if (messages.ShowMessage(
              FormatText(StringTable::kMsgKeyInBoth, key.c_str(), p.c_str(), q.c_str()),
              MessageKind::YesNo) == kButtonYes) {
        return 0;
      }
    } else {
      const int device = e.device + 1;
      const int button = e.button + 1;
      if (a == b) {
        messages.ShowMessage(FormatText(StringTable::kMsgButtonTwice, device, button,
                                        ControllerName(a).c_str(), p.c_str(), q.c_str()),
                             MessageKind::Ok);
        return 0;
      }
      if (messages.ShowMessage(
              FormatText(StringTable::kMsgButtonInBoth, device, button, p.c_str(), q.c_str()),
              MessageKind::YesNo) == kButtonYes) {
        return 0;
      }
    }
  }
  return 1;
}
