// SPDX-License-Identifier: MIT
// A controller's key map: which host key or joystick button stands for each of its 23
// inputs. Stored in two values of four little-endian signed 32-bit fields an entry
// (device, button, key code, key data), the layout the settings store byte for byte: the
// hand controller's 18 entries as 288 bytes, as earlier versions store them, and the other
// controllers' 5 (the Super Action Controller's purple and blue buttons, the driving
// controller's pedal, a spinner's two turns) as 80 bytes of their own.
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
  kInputPurple = 18,  // 18-22: the other controllers' inputs, stored apart
  kInputBlue = 19,
  kInputPedal = 20,
  kInputSpinLeft = 21,  // a spinner turned left (the Roller Controller's Y: down)
  kInputSpinRight = 22,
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

constexpr int kKeyMapEntries = 23;
// The hand controller's entries, 0-17; the rest are the extra ones.
constexpr int kHandKeyMapEntries = 18;
constexpr size_t kKeyMapBytes = kHandKeyMapEntries * 16;
constexpr size_t kExtraKeyMapBytes = (kKeyMapEntries - kHandKeyMapEntries) * 16;

using KeyMap = std::array<KeyMapEntry, kKeyMapEntries>;
using KeyMapBytes = std::array<uint8_t, kKeyMapBytes>;
using ExtraKeyMapBytes = std::array<uint8_t, kExtraKeyMapBytes>;

static_assert(sizeof(KeyMapEntry) == 16 && std::is_trivially_copyable_v<KeyMapEntry>);
static_assert(sizeof(KeyMap) == kKeyMapBytes + kExtraKeyMapBytes);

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

// The name the Input Devices page shows for an entry ("Keypad 0", "Joy Up", "Purple
// button"); empty for a number outside 0-22.
std::string GetInputName(int entry);

// The hand controller's entries as stored, and back into `map` (the other entries stay).
KeyMapBytes EncodeKeyMap(const KeyMap& map);
void DecodeKeyMap(const KeyMapBytes& bytes, KeyMap& map);
// The extra entries as stored, and back.
ExtraKeyMapBytes EncodeExtraKeys(const KeyMap& map);
void DecodeExtraKeys(const ExtraKeyMapBytes& bytes, KeyMap& map);
// Reads a stored value the way the settings load it: more than 288 bytes (80 for the extra
// entries) are refused (false, map unchanged); fewer replace only the part's first bytes.
bool LoadStoredKeyMap(std::span<const uint8_t> stored, KeyMap& map);
bool LoadStoredExtraKeys(std::span<const uint8_t> stored, KeyMap& map);
