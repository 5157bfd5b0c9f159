// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/input_devices_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>

#include "frontends/desktop/dialogs/dialog_controls.h"
#include "frontends/desktop/dialogs/hotkeys_box.h"
#include "frontends/desktop/dialogs/key_trap_window.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "host/input/physical_keys.h"
#include "resources/string_table.h"

namespace {

// Builds one row of lists for each of the two controllers and edits working copies of the joystick
// sources, key maps and controller types behind them. Initialize copies the settings first and
// then fills the lists from the copies. From there a choice flows downwards: type or source
// rebuilds the input list, the input picks a key-map entry, the entry sets the device list, and
// the device decides whether the key button or the button list is visible. Because the page blocks
// signals while it changes a list, each step calls the next one itself. ApplyPage writes the
// copies back only after its checks pass.
constexpr size_t kKeyNameCapacity = 64;
// The format is loaded as into the window's 512-character buffer, the filled-in text
// written into one of 1,024.
constexpr int kFirstDirection = kInputUp;

struct RowControls {
  int type, source, input, device, mapped, key;
};
// Indexed by controller number. The second row cannot be computed from the first: the input list
// goes from 1168 to 1171, but the key button from 1152 to 1153.
constexpr RowControls kControls[2] = {{1180, 1149, 1168, 1166, 1167, 1152},
                                      {1181, 1172, 1171, 1169, 1170, 1153}};
constexpr int kRateControl = 1182;

// The extra entries a controller type has, after the hand controller's.
bool TypeHasEntry(ControllerType type, int entry) {
  switch (entry) {
    case kInputPurple:
    case kInputBlue: return type == ControllerType::SuperAction;
    case kInputPedal: return type == ControllerType::Driving;
    case kInputSpinLeft:
    case kInputSpinRight: return HasSpinner(type);
    // The hand controller's entries end up here too. FillInputList admits those by its own limit,
    // so a direction above that limit drops out of the list because this returns false.
    default: return false;
  }
}

std::string ControllerName(int controller) {
  return StringTable::Get(controller == 0 ? StringTable::kPrimaryName
                                          : StringTable::kSecondaryName);
}

// Selects by item data, not by position. For a value that is not in the list findData gives -1,
// which leaves the list with no selection, so readers of a list test for a negative index first.
void SelectValue(QComboBox* list, int32_t value) {
  const QSignalBlocker blocker(list);
  list->setCurrentIndex(list->findData(value));
}

}  // namespace

std::string HostKeyName(int32_t keyData) {
  std::string name = GetKeyName(keyData);
  // A name of 70 chars keeps its first 64; a shorter one is untouched.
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
    row.type = Named(new QComboBox(group), kControls[c].type);
    row.source = Named(new QComboBox(group), kControls[c].source);
    row.input = Named(new QComboBox(group), kControls[c].input);
    row.device = Named(new QComboBox(group), kControls[c].device);
    row.mapped = Named(new QComboBox(group), kControls[c].mapped);
    row.key = Named(new QPushButton(group), kControls[c].key);
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then start
    // a key capture.
    row.key->setAutoDefault(false);
    row.key->hide();

    // Filled before the signals are connected: the first item added to an empty list becomes
    // current and emits currentIndexChanged, which would run OnTypeChanged on a half-built page.
    for (const ControllerType type : ControllerTypes()) {
      row.type->addItem(QString::fromUtf8(ControllerTypeTitle(type).data(),
                                          static_cast<qsizetype>(ControllerTypeTitle(type).size())),
                        static_cast<int>(type));
    }
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Controller:"), group), 0, 0, Qt::AlignRight);
    grid->addWidget(row.type, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Emulate controller joystick via:"), group), 1, 0, 1,
                    2, Qt::AlignRight);
    grid->addWidget(row.source, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ColecoVision Key:"), group), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Input device:"), group), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mapped as:"), group), 2, 2);
    grid->addWidget(row.input, 3, 0);
    grid->addWidget(row.device, 3, 1);
    // The key button lies over the "Mapped as:" list; one of the two is visible.
    grid->addWidget(row.mapped, 3, 2);
    grid->addWidget(row.key, 3, 2);
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    layout->addWidget(group);

    // The controller number is captured by value because the handlers outlive the loop. Each
    // handler updates the working copies before changed() goes out, so a listener that reads them
    // sees the new state.
    connect(row.type, &QComboBox::currentIndexChanged, this, [this, c] {
      OnTypeChanged(c);
      Q_EMIT changed();
    });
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
  programKeys = new HotkeysBox(this);
  connect(programKeys, &HotkeysBox::changed, this, &InputDevicesPage::changed);
  layout->addWidget(programKeys);
  auto* defaults = Named(new QPushButton(QStringLiteral("&Defaults"), this), 1022);
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, [this] {
    OnDefaults();
    Q_EMIT changed();
  });
  rate = Named(new QSpinBox(this), kRateControl);
  // The range also bounds what ApplyPage can store, since the rate is read straight from this box.
  rate->setRange(static_cast<int>(HostInput::kMinSpinnerRate),
                 static_cast<int>(HostInput::kMaxSpinnerRate));
  rate->setSuffix(QStringLiteral(" a frame"));
  connect(rate, &QSpinBox::valueChanged, this, [this] { Q_EMIT changed(); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("Spinner keys turn:"), this));
  bottom->addWidget(rate);
  bottom->addStretch(1);
  bottom->addWidget(defaults);
  layout->addLayout(bottom);
  layout->addStretch(1);
}

void InputDevicesPage::Initialize() {
  // The copies come first because the fill steps below read them: FillInputList needs both the
  // source and the type, and ShowEntry needs the map.
  sources = settings.joystickSources;
  maps = settings.keyMaps;
  types = settings.controllerTypes;
  {
    // Without the blocker, loading the stored rate would emit changed() as if the user had edited
    // the page.
    const QSignalBlocker blocker(rate);
    rate->setValue(static_cast<int>(settings.spinnerRate));
  }
  ShowTypes();
  for (int c = 0; c < 2; ++c) {
    FillDeviceList(rows[c].source);
    SelectValue(rows[c].source, sources[c]);
    // ShowEntry comes last: it needs an input selected by FillInputList and a filled device list
    // to find the entry's device in.
    FillInputList(c);
    FillDeviceList(rows[c].device);
    ShowEntry(c);
  }
}

// Each item's data is the zero-based device number, while its label counts from one. Devices whose
// caps cannot be read are left out, so positions and numbers can differ: if device 1 of three
// fails, the list holds Keyboard, Joystick 1 and Joystick 3, with 0 and 2 as the joysticks' data.
void InputDevicesPage::FillDeviceList(QComboBox* list) {
  const QSignalBlocker blocker(list);
  list->clear();
  list->addItem(QStringLiteral("Keyboard"), HostInput::kKeyboardSource);
  const int count = joysticks.GetDeviceCount();
  for (int32_t n = 0; n < count; ++n) {
    JoystickCaps caps;
    if (joysticks.GetCaps(n, caps)) list->addItem(QStringLiteral("Joystick %1").arg(n + 1), n);
  }
  // Adding the first item made Keyboard current. Clearing that leaves the choice to the caller,
  // which selects the stored source or the entry's device.
  list->setCurrentIndex(-1);
}

// The hand controller's inputs (the directions only while the keyboard drives them), then
// those of the controller's type; each item's data is its key-map entry.
void InputDevicesPage::FillInputList(int controller) {
  QComboBox* list = rows[controller].input;
  const QSignalBlocker blocker(list);
  list->clear();
  // With the keyboard as source all hand entries qualify; with a joystick only those below
  // kInputUp do. Entries past the limit must be granted by the controller type.
  const int hand =
      sources[controller] == HostInput::kKeyboardSource ? kHandKeyMapEntries : kFirstDirection;
  for (int entry = 0; entry < kKeyMapEntries; ++entry) {
    if (entry < hand || TypeHasEntry(types[controller], entry)) {
      list->addItem(QString::fromStdString(GetInputName(entry)), entry);
    }
  }
  // The rebuilt list starts at its first input with signals blocked, so callers follow up with
  // ShowEntry to bring the device and mapping in line.
  list->setCurrentIndex(0);
}

void InputDevicesPage::FillButtonList(QComboBox* list, int32_t joystick) {
  JoystickCaps caps;
  if (!joysticks.GetCaps(joystick, caps)) return;
  // Signals must stay blocked while refilling. Otherwise the first button added would become
  // current, and OnButtonChanged would overwrite the entry's stored button with 0.
  const QSignalBlocker blocker(list);
  list->clear();
  for (uint32_t n = 0; n < caps.buttonCount; ++n) {
    list->addItem(QStringLiteral("Joystick Button %1").arg(n + 1), static_cast<int32_t>(n));
  }
}

// The pointer leads into the working map, so writing through it edits the page's copy and not the
// settings. It is null when no input is selected, and callers return early then.
KeyMapEntry* InputDevicesPage::SelectedEntry(int controller) {
  const QComboBox* list = rows[controller].input;
  if (list->currentIndex() < 0) return nullptr;
  const int entry = list->currentData().toInt();
  if (entry < 0 || entry >= kKeyMapEntries) return nullptr;
  return &maps[controller][entry];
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
  // Called directly because the blocked selection above does not trigger the device list's
  // handler.
  ShowEntryDevice(controller);
}

// Runs both when an entry is shown and when the user picks another device. The device list is the
// authority here: its selection is written into the entry, and an empty selection counts as the
// keyboard.
void InputDevicesPage::ShowEntryDevice(int controller) {
  KeyMapEntry* entry = SelectedEntry(controller);
  if (entry == nullptr) return;
  const Row& row = rows[controller];
  entry->device =
      row.device->currentIndex() >= 0 ? row.device->currentData().toInt() : KeyMapEntry::kKeyboard;
  if (entry->device == KeyMapEntry::kKeyboard) {
    row.mapped->hide();
    row.key->show();
    // In a button's text a single ampersand marks a shortcut letter; doubling it shows the key's
    // name literally.
    row.key->setText(QString::fromStdString(HostKeyName(entry->keyData))
                         .replace(QLatin1Char('&'), QStringLiteral("&&")));
  } else {
    row.key->hide();
    row.mapped->show();
    // The list must hold this joystick's buttons before the entry's button can be found in it. A
    // button number the joystick lacks leaves the list without a selection and the entry
    // unchanged.
    FillButtonList(row.mapped, entry->device);
    SelectValue(row.mapped, entry->button);
  }
}

void InputDevicesPage::OnSourceChanged(int controller) {
  const QComboBox* list = rows[controller].source;
  if (list->currentIndex() < 0) return;
  // The source is stored before the refill because FillInputList reads it to decide whether the
  // directions are offered.
  sources[controller] = list->currentData().toInt();
  FillInputList(controller);
  ShowEntry(controller);
}

void InputDevicesPage::OnTypeChanged(int controller) {
  const QComboBox* list = rows[controller].type;
  if (list->currentIndex() < 0) return;
  // ChooseControllerType gets both ports and may change the other one as well, so the earlier
  // types are kept for comparison.
  const std::array<ControllerType, 2> before = types;
  ChooseControllerType(types, controller, static_cast<ControllerType>(list->currentData().toInt()));
  ShowTypes();
  // The other port's list too, where the Roller Controller came or went.
  for (int c = 0; c < 2; ++c) {
    // The chosen controller is refreshed in any case. The other is skipped if its type stayed the
    // same, since a refill would throw its selected input back to the first.
    if (c != controller && types[c] == before[c]) continue;
    FillInputList(c);
    ShowEntry(c);
  }
}

void InputDevicesPage::ShowTypes() {
  for (int c = 0; c < 2; ++c) SelectValue(rows[c].type, static_cast<int32_t>(types[c]));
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
  // The capture is modal, so by the next line the entry holds the new key, or its old one if the
  // window was closed, and the button's text can be redrawn.
  CaptureKey(window(), *entry);
  ShowEntryDevice(controller);
}

void InputDevicesPage::SetProgramKeys(const Hotkeys& keys) {
  programKeys->SetKeys(keys);
}

const Hotkeys& InputDevicesPage::WorkingProgramKeys() const {
  return programKeys->Keys();
}

// Resets the working copies only; the settings change when ApplyPage runs.
void InputDevicesPage::OnDefaults() {
  types = {ControllerType::Hand, ControllerType::Hand};
  ShowTypes();
  {
    const QSignalBlocker blocker(rate);
    rate->setValue(static_cast<int>(HostInput::kDefaultSpinnerRate));
  }
  programKeys->SetKeys(DefaultHotkeys());
  for (int c = 0; c < 2; ++c) {
    sources[c] = HostInput::kKeyboardSource;
    // Source and map are reset before OnSourceChanged, which redraws from them. It is called by
    // hand because SelectValue blocks the signal.
    ResetKeyMap(c, maps[c]);
    SelectValue(rows[c].source, HostInput::kKeyboardSource);
    OnSourceChanged(c);
  }
}

int InputDevicesPage::ApplyPage() {
  // Each controller is checked against itself, then the two against each other, then the program
  // keys against both maps. The first refusal ends the chain, so no later check shows its
  // messages. Accepted program keys are not stored here; they are read through WorkingProgramKeys.
  if (CheckMappings(0, 0) == 0 || CheckMappings(1, 1) == 0 || CheckMappings(0, 1) == 0 ||
      programKeys->CheckKeys(maps, messages) == 0) {
    return kRefused;
  }
  settings.joystickSources = sources;
  settings.keyMaps = maps;
  settings.controllerTypes = types;
  settings.spinnerRate = static_cast<uint32_t>(rate->value());
  return kApplied;
}

int InputDevicesPage::FindMatchingEntry(int a, const KeyMapEntry& entry) const {
  for (int k = 0; k < kKeyMapEntries; ++k) {
    const KeyMapEntry& candidate = maps[a][k];
    // Button 2 of one joystick is not button 2 of another, so the device must agree first. A
    // keyboard entry is then compared by code and key data together, a joystick entry by its
    // button alone.
    if (candidate.device != entry.device) continue;
    const bool same = entry.device == KeyMapEntry::kKeyboard
                          ? candidate.keyCode == entry.keyCode && candidate.keyData == entry.keyData
                          : candidate.button == entry.button;
    if (same) return k;
  }
  return -1;
}

int InputDevicesPage::CheckMappings(int a, int b) {
  // Applies only to the check across controllers. Both may use the keyboard, but sharing one
  // joystick needs the user's consent: Yes refuses, any other result goes on.
  if (a != b && sources[a] == sources[b] && sources[a] != HostInput::kKeyboardSource) {
    if (messages.ShowMessageId(StringTable::kMsgSameJoystick, MessageKind::YesNo) == kButtonYes) {
      return 0;
    }
  }
  for (int i = 0; i < kKeyMapEntries; ++i) {
    const KeyMapEntry& e = maps[b][i];
    const int k = FindMatchingEntry(a, e);
    // Within one map an entry always finds itself or an earlier twin. If entries 3 and 7 share a
    // key, entry 3 finds itself and is skipped, while entry 7 finds 3 and is reported.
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
      // Between controllers a shared key is allowed if the user agrees. Yes refuses at once; any
      // other answer moves on to the next entry, so several shared keys bring several questions.
      if (messages.ShowMessage(
              FormatText(StringTable::kMsgKeyInBoth, key.c_str(), p.c_str(), q.c_str()),
              MessageKind::YesNo) == kButtonYes) {
        return 0;
      }
    } else {
      // Counted from one to match the lists: device 0 with button 2 is reported as joystick 1,
      // button 3.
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
