// SPDX-License-Identifier: MIT
#include "host/input/key_map.h"

#include <algorithm>

namespace {

struct DefaultKey {
  int32_t keyCode;
  uint8_t scanCode;
  bool extended;
};

// Primary: main-keyboard digits, minus as "*", equals as "#", Tab and Space as fire, the
// cursor keys. Secondary: the numeric keypad, Z and X as fire, U N H J as directions.
constexpr std::array<std::array<DefaultKey, kKeyMapEntries>, 2> kDefaultKeys = {{
    {{{0x30, 0x0B, false},
      {0x31, 0x02, false},
      {0x32, 0x03, false},
      {0x33, 0x04, false},
      {0x34, 0x05, false},
      {0x35, 0x06, false},
      {0x36, 0x07, false},
      {0x37, 0x08, false},
      {0x38, 0x09, false},
      {0x39, 0x0A, false},
      {0xBD, 0x0C, false},
      {0xBB, 0x0D, false},
      {0x09, 0x0F, false},
      {0x20, 0x39, false},
      {0x26, 0x48, true},
      {0x28, 0x50, true},
      {0x25, 0x4B, true},
      {0x27, 0x4D, true}}},
    {{{0x60, 0x52, false},
      {0x61, 0x4F, false},
      {0x62, 0x50, false},
      {0x63, 0x51, false},
      {0x64, 0x4B, false},
      {0x65, 0x4C, false},
      {0x66, 0x4D, false},
      {0x67, 0x47, false},
      {0x68, 0x48, false},
      {0x69, 0x49, false},
      {0x6A, 0x37, false},
      {0x6D, 0x4A, false},
      {0x5A, 0x2C, false},
      {0x58, 0x2D, false},
      {0x55, 0x16, false},
      {0x4E, 0x31, false},
      {0x48, 0x23, false},
      {0x4A, 0x24, false}}},
}};

void PutLe32(uint8_t* out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetLe32(const uint8_t* in) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= uint32_t{in[i]} << (8 * i);
  return static_cast<int32_t>(bits);
}

}  // namespace

std::string GetInputName(int entry) {
  static constexpr const char* kNames[] = {"Keypad *",          "Keypad #", "Left fire button",
                                           "Right fire button", "Joy Up",   "Joy Down",
                                           "Joy Left",          "Joy Right"};
  if (entry >= 0 && entry <= 9) return "Keypad " + std::to_string(entry);
  if (entry >= kInputKeypadStar && entry < kKeyMapEntries) return kNames[entry - kInputKeypadStar];
  return {};
}

int ResetKeyMap(int controller, KeyMap& destination) {
  if (controller != 0 && controller != 1) return 0;
  for (int i = 0; i < kKeyMapEntries; ++i) {
    const DefaultKey& key = kDefaultKeys[controller][i];
    KeyMapEntry& entry = destination[i];
    entry.device = KeyMapEntry::kKeyboard;
    // The fire entries come preset to the first two joystick buttons, for when a joystick
    // is chosen for them.
    entry.button = i == kInputLeftFire ? 0 : i == kInputRightFire ? 1 : KeyMapEntry::kNoButton;
    entry.keyCode = key.keyCode;
    entry.keyData = MakeKeyData(key.scanCode, key.extended);
  }
  return 1;
}

KeyMapBytes EncodeKeyMap(const KeyMap& map) {
  KeyMapBytes bytes{};
  for (int i = 0; i < kKeyMapEntries; ++i) {
    uint8_t* out = bytes.data() + 16 * i;
    PutLe32(out, map[i].device);
    PutLe32(out + 4, map[i].button);
    PutLe32(out + 8, map[i].keyCode);
    PutLe32(out + 12, map[i].keyData);
  }
  return bytes;
}

KeyMap DecodeKeyMap(const KeyMapBytes& bytes) {
  KeyMap map{};
  for (int i = 0; i < kKeyMapEntries; ++i) {
    const uint8_t* in = bytes.data() + 16 * i;
    map[i] = {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8), GetLe32(in + 12)};
  }
  return map;
}

bool LoadStoredKeyMap(std::span<const uint8_t> stored, KeyMap& map) {
  if (stored.size() > kKeyMapBytes) return false;
  KeyMapBytes bytes = EncodeKeyMap(map);
  std::copy(stored.begin(), stored.end(), bytes.begin());
  map = DecodeKeyMap(bytes);
  return true;
}
