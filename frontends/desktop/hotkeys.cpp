// SPDX-License-Identifier: MIT
#include "frontends/desktop/hotkeys.h"

#include "host/input/physical_keys.h"

namespace {

// xkb codes of the defaults, as a US keyboard names the keys.
constexpr uint32_t kF1 = 67;
constexpr uint32_t kGrave = 49;
constexpr uint32_t kBackspace = 22;
constexpr uint32_t kPause = 127;
constexpr uint32_t kEnter = 36;
constexpr uint32_t kR = 27;
constexpr uint32_t kO = 32;
constexpr uint32_t kP = 33;
constexpr uint32_t kX = 53;
constexpr uint32_t kF12 = 96;

}  // namespace

// An action left out here keeps the zero code, meaning no key. ClampHotkeys also takes its
// replacements from this table.
Hotkeys DefaultHotkeys() {
  Hotkeys keys{};
  for (int slot = 0; slot < 10; ++slot) {
    // Codes run on from F1 (67) to F10 (76), so slot 2 gets 69, F3. The run ends there: F12 is 96,
    // hence its own constant.
    keys[kHotkeyLoadState + slot] = {kF1 + slot, 0};
    keys[kHotkeySaveState + slot] = {kF1 + slot, kHotkeyShift};
  }
  keys[kHotkeyFastForward] = {kGrave, 0};
  keys[kHotkeyRewind] = {kBackspace, 0};
  keys[kHotkeyPause] = {kPause, 0};
  keys[kHotkeyFullScreen] = {kEnter, kHotkeyAlt};
  keys[kHotkeyReset] = {kR, kHotkeyAlt};
  keys[kHotkeyOpen] = {kO, kHotkeyAlt};
  keys[kHotkeyProperties] = {kP, kHotkeyAlt};
  keys[kHotkeyExit] = {kX, kHotkeyAlt};
  keys[kHotkeyScreenshot] = {kF12, 0};
  return keys;
}

std::string HotkeyActionName(int action) {
  // Names count slots from 1: action 12 gives 12 - 10 + 1, "Save state 3".
  if (action >= kHotkeyLoadState && action < kHotkeyLoadState + 10)
    return "Load state " + std::to_string(action - kHotkeyLoadState + 1);
  if (action >= kHotkeySaveState && action < kHotkeySaveState + 10)
    return "Save state " + std::to_string(action - kHotkeySaveState + 1);
  switch (action) {
    case kHotkeyFastForward: return "Fast-forward (held)";
    case kHotkeyRewind: return "Rewind (held)";
    case kHotkeyPause: return "Pause";
    case kHotkeyFullScreen: return "Full screen";
    case kHotkeyReset: return "Reset";
    case kHotkeyOpen: return "Open cartridge";
    case kHotkeyProperties: return "Properties";
    case kHotkeyExit: return "Exit";
    case kHotkeyScreenshot: return "Screenshot";
    default: return {};
  }
}

std::string HotkeyName(const Hotkey& key) {
  const PhysicalKey* physical = FindKeyByXkbCode(key.xkbCode);
  // Without a known key the modifiers are not shown either.
  if (key.xkbCode == 0 || physical == nullptr) return "(none)";
  std::string name;
  if ((key.modifiers & kHotkeyCtrl) != 0) name += "Ctrl+";
  if ((key.modifiers & kHotkeyAlt) != 0) name += "Alt+";
  if ((key.modifiers & kHotkeyShift) != 0) name += "Shift+";
  return name + physical->name;
}

bool HotkeysClash(int a, const Hotkey& first, int b, const Hotkey& second) {
  if (first.xkbCode == 0 || first.xkbCode != second.xkbCode) return false;
  // A held action ignores modifiers, so sharing its key is enough: Backspace for rewind clashes
  // with Shift+Backspace, while F1 and Shift+F1 can coexist.
  return IsHeldHotkey(a) || IsHeldHotkey(b) || first.modifiers == second.modifiers;
}

bool HotkeyUsesKey(int action, const Hotkey& key, const KeyMapEntry& entry) {
  if (key.xkbCode == 0 || entry.device != KeyMapEntry::kKeyboard) return false;
  if (!IsHeldHotkey(action) && key.modifiers != 0) return false;
  // The entry stores its key in other codes, so both sides are compared as xkb codes.
  const PhysicalKey* physical = FindKeyByKeyMapCodes(entry.keyCode, entry.keyData);
  return physical != nullptr && physical->xkbCode == key.xkbCode;
}

int FindHotkey(const Hotkeys& keys, uint32_t xkbCode, uint32_t modifiers, bool held) {
  for (int action = 0; action < kHotkeyCount; ++action) {
    const Hotkey& key = keys[action];
    // `held` selects one group or the other, never both. The zero test keeps a press with code 0
    // from matching unassigned actions.
    if (key.xkbCode == 0 || key.xkbCode != xkbCode || IsHeldHotkey(action) != held) continue;
    // Other modifier bits in the press are dropped, but the stored ones are compared whole, so
    // they must already lie within the mask, as ClampHotkeys leaves them.
    if (held || key.modifiers == (modifiers & kHotkeyModifiers)) return action;
  }
  return -1;
}

std::array<uint8_t, kHotkeysBytes> EncodeHotkeys(const Hotkeys& keys) {
  std::array<uint8_t, kHotkeysBytes> bytes{};
  size_t at = 0;
  for (const Hotkey& key : keys) {
    for (const uint32_t value : {key.xkbCode, key.modifiers}) {
      // Lowest byte first on any host: 0x1234 becomes 34 12 00 00.
      for (int i = 0; i < 4; ++i) bytes[at++] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  return bytes;
}

// Reads back EncodeHotkeys' layout without checking values; ClampHotkeys does that.
Hotkeys DecodeHotkeys(const std::array<uint8_t, kHotkeysBytes>& bytes) {
  Hotkeys keys{};
  size_t at = 0;
  const auto next = [&bytes, &at] {
    uint32_t value = 0;
    // Widened before the shift, since a byte promoted to int could overflow when shifted by 24.
    for (int i = 0; i < 4; ++i) value |= uint32_t{bytes[at++]} << (8 * i);
    return value;
  };
  for (Hotkey& key : keys) {
    key.xkbCode = next();
    key.modifiers = next();
  }
  return keys;
}

void ClampHotkeys(Hotkeys& keys) {
  const Hotkeys defaults = DefaultHotkeys();
  for (int action = 0; action < kHotkeyCount; ++action) {
    Hotkey& key = keys[action];
    // Code 0 stays, as a hotkey may have no key. An unknown code takes the whole default,
    // modifiers included.
    if (key.xkbCode != 0 && FindKeyByXkbCode(key.xkbCode) == nullptr) key = defaults[action];
    key.modifiers &= kHotkeyModifiers;
  }
}
