// SPDX-License-Identifier: MIT
// A controller's key map: which host key or joystick button stands for each of its 18
// inputs. Stored as 288 bytes, 18 entries of four little-endian signed 32-bit fields
// (device, button, key code, key data), the layout the settings store byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

// Entry numbers of a key map, in stored order.
enum KeyMapInput : int {
  kInputKeypad0 = 0,  // 0-9: the keypad digits
  kInputKeypadStar = 10,
  kInputKeypadHash = 11,
  kInputLeftFire = 12,   // joystick-side fire button (read in joystick mode)
  kInputRightFire = 13,  // keypad-side fire button (read in keypad mode)
  kInputUp = 14,         // 14-17 are polled only while the keyboard drives the directions
  kInputDown = 15,
  kInputLeft = 16,
  kInputRight = 17,
};

struct KeyMapEntry {
  static constexpr int32_t kKeyboard = -1;
  static constexpr int32_t kNoButton = -1;

  // kKeyboard, or the number of the host joystick whose button this is.
  int32_t device = kKeyboard;
  // Joystick button, 0-based; kept while the entry is a keyboard key.
  int32_t button = kNoButton;
  // Windows virtual-key code of the key.
  int32_t keyCode = 0;
  // Keystroke parameter of the key-down: repeat count in bits 0-15, scan code in 16-23,
  // extended-key flag in bit 24.
  int32_t keyData = 0;

  friend bool operator==(const KeyMapEntry&, const KeyMapEntry&) = default;
};

constexpr int kKeyMapEntries = 18;
constexpr size_t kKeyMapBytes = kKeyMapEntries * 16;

using KeyMap = std::array<KeyMapEntry, kKeyMapEntries>;
using KeyMapBytes = std::array<uint8_t, kKeyMapBytes>;

static_assert(sizeof(KeyMapEntry) == 16 && std::is_trivially_copyable_v<KeyMapEntry>);
static_assert(sizeof(KeyMap) == kKeyMapBytes);

// Key data of a first key-down: repeat count 1, the scan code, the extended flag.
constexpr int32_t MakeKeyData(uint8_t scanCode, bool extended) {
  return static_cast<int32_t>(0x0001u | (uint32_t{scanCode} << 16) | (extended ? 1u << 24 : 0u));
}
constexpr uint8_t KeyDataScanCode(int32_t keyData) {
  return static_cast<uint8_t>(static_cast<uint32_t>(keyData) >> 16);
}
constexpr bool KeyDataExtended(int32_t keyData) {
  return (static_cast<uint32_t>(keyData) >> 24) & 1;
}

// Copies controller 0's or 1's default map into `destination`; returns 1 (0 and nothing
// copied for another controller number).
int ResetKeyMap(int controller, KeyMap& destination);

// The name the Input Devices page shows for an entry ("Keypad 0", "Joy Up"); empty for a
// number outside 0-17.
std::string GetInputName(int entry);

KeyMapBytes EncodeKeyMap(const KeyMap& map);
KeyMap DecodeKeyMap(const KeyMapBytes& bytes);
// Reads a stored value the way the settings load it: more than 288 bytes are refused
// (false, map unchanged); fewer replace only the map's first bytes.
bool LoadStoredKeyMap(std::span<const uint8_t> stored, KeyMap& map);
