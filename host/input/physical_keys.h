// SPDX-License-Identifier: MIT
// The physical keys of a full-size US keyboard, each with the xkb key code the window
// system reports for it and the Windows virtual-key code, set-1 scan code and extended
// flag it has there. Key maps store the latter, so one physical key always yields the same
// key code and key data, and the default maps and stored maps keep their meaning.
//
// xkb key codes are the Linux evdev codes + 8 (what QKeyEvent::nativeScanCode() gives
// under X11 and Wayland). The numeric keypad always reports its Num Lock-on keys
// (VK_NUMPAD0... rather than the cursor keys): the key is what is mapped, not its symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/input/key_map.h"

struct PhysicalKey {
  uint16_t xkbCode;
  // The code the key-down message carries (the generic Shift, Ctrl and Alt codes).
  uint8_t virtualKey;
  // The left- or right-hand code of a modifier, also down while the key is; 0 for none.
  uint8_t sideVirtualKey;
  uint8_t scanCode;
  bool extended;
  const char* name;

  constexpr int32_t KeyData() const { return MakeKeyData(scanCode, extended); }
};

constexpr size_t kMaxPhysicalKeys = 128;

// Every key of the table, in xkb code order.
std::span<const PhysicalKey> AllPhysicalKeys();

const PhysicalKey* FindKeyByXkbCode(uint32_t xkbCode);
// The first key with this virtual-key code (the main-block one where there are two).
const PhysicalKey* FindKeyByVirtualKey(int32_t virtualKey);
// The key with the key code and the scan code and extended flag of the key data; else the
// first key with the key code; else null.
const PhysicalKey* FindKeyByKeyMapCodes(int32_t keyCode, int32_t keyData);

// The key's name for a key data value (scan code and extended flag); "" when unknown.
const char* GetKeyName(int32_t keyData);
