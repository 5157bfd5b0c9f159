// SPDX-License-Identifier: MIT
// The program's own keys: the state slots, fast-forward and rewind (held), pause, full
// screen, reset, open, properties, exit and the screenshot. Each is a physical key (its xkb code,
// as the keyboard table names keys, so that it stays where it is on any layout) with Shift, Ctrl or
// Alt, or none at all; the Input Devices page changes them and the settings keep them (the stored
// value Hotkeys). Fast-forward and rewind act while their key is held, with any modifiers.
//
// A press triggers every hotkey of its key and modifiers, and the controllers see the key
// too; so two hotkeys clash when one press would trigger both, and a hotkey without
// modifiers collides with a controller's key on the same physical key. A hotkey with
// modifiers leaves that key to the controllers (as Alt+X and controller 2's X always have).
//
// Threads: any (plain values).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/input/key_map.h"

enum HotkeyAction : int {
  kHotkeyLoadState = 0,   // slots 1-10: 0-9
  kHotkeySaveState = 10,  // slots 1-10: 10-19
  kHotkeyFastForward = 20,
  kHotkeyRewind = 21,
  kHotkeyPause = 22,
  kHotkeyFullScreen = 23,
  kHotkeyReset = 24,
  kHotkeyOpen = 25,
  kHotkeyProperties = 26,
  kHotkeyExit = 27,
  kHotkeyScreenshot = 28,
  kHotkeyCount = 29,
};

enum HotkeyModifier : uint32_t {
  kHotkeyShift = 1,
  kHotkeyCtrl = 2,
  kHotkeyAlt = 4,
  kHotkeyModifiers = 7,
};

struct Hotkey {
  uint32_t xkbCode = 0;  // 0: no key
  uint32_t modifiers = 0;

  friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

using Hotkeys = std::array<Hotkey, kHotkeyCount>;
// Stored as each hotkey's xkb code and modifiers, 32 bits each, little-endian.
constexpr size_t kHotkeysBytes = kHotkeyCount * 8;

Hotkeys DefaultHotkeys();
// Fast-forward and rewind: held, whatever the modifiers.
constexpr bool IsHeldHotkey(int action) {
  return action == kHotkeyFastForward || action == kHotkeyRewind;
}
// "Load state 3", "Fast-forward (held)", ...
std::string HotkeyActionName(int action);
// "Shift+F3", "Alt+Enter"; "(none)" without a key.
std::string HotkeyName(const Hotkey& key);
// Whether one press would trigger both.
bool HotkeysClash(int a, const Hotkey& first, int b, const Hotkey& second);
// Whether pressing the hotkey presses the controller's key of `entry` (a keyboard entry).
bool HotkeyUsesKey(int action, const Hotkey& key, const KeyMapEntry& entry);
// The first action that a press of `xkbCode` with `modifiers` triggers, -1 for none; the
// held ones only when `held`.
int FindHotkey(const Hotkeys& keys, uint32_t xkbCode, uint32_t modifiers, bool held);

std::array<uint8_t, kHotkeysBytes> EncodeHotkeys(const Hotkeys& keys);
Hotkeys DecodeHotkeys(const std::array<uint8_t, kHotkeysBytes>& bytes);
// A key the keyboard table does not know goes back to its default, modifiers to their bits.
void ClampHotkeys(Hotkeys& keys);
