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
// cursor keys; Q and W as purple and blue, A as the pedal, comma and period as the spinner.
// Secondary: the numeric keypad, Z and X as fire, U N H J as directions; C and V as purple
// and blue, B as the pedal, K and L as the spinner.
constexpr std::array<std::array<DefaultKey, kKeyMapEntries>, 2> kDefaultKeys = {{
    {{{0x30, 0x0B, false}, {0x31, 0x02, false}, {0x32, 0x03, false}, {0x33, 0x04, false},
      {0x34, 0x05, false}, {0x35, 0x06, false}, {0x36, 0x07, false}, {0x37, 0x08, false},
      {0x38, 0x09, false}, {0x39, 0x0A, false}, {0xBD, 0x0C, false}, {0xBB, 0x0D, false},
      {0x09, 0x0F, false}, {0x20, 0x39, false}, {0x26, 0x48, true},  {0x28, 0x50, true},
      {0x25, 0x4B, true},  {0x27, 0x4D, true},  {0x51, 0x10, false}, {0x57, 0x11, false},
      {0x41, 0x1E, false}, {0xBC, 0x33, false}, {0xBE, 0x34, false}}},
    {{{0x60, 0x52, false}, {0x61, 0x4F, false}, {0x62, 0x50, false}, {0x63, 0x51, false},
      {0x64, 0x4B, false}, {0x65, 0x4C, false}, {0x66, 0x4D, false}, {0x67, 0x47, false},
      {0x68, 0x48, false}, {0x69, 0x49, false}, {0x6A, 0x37, false}, {0x6D, 0x4A, false},
      {0x5A, 0x2C, false}, {0x58, 0x2D, false}, {0x55, 0x16, false}, {0x4E, 0x31, false},
      {0x48, 0x23, false}, {0x4A, 0x24, false}, {0x43, 0x2E, false}, {0x56, 0x2F, false},
      {0x42, 0x30, false}, {0x4B, 0x25, false}, {0x4C, 0x26, false}}},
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

// The fire entries come preset to the first two joystick buttons, for when a joystick is
// chosen for them, and the purple, blue and pedal entries to the next three.
int32_t DefaultButton(int entry) {
  switch (entry) {
    case kInputLeftFire: return 0;
    case kInputRightFire: return 1;
    case kInputPurple: return 2;
    case kInputBlue: return 3;
    case kInputPedal: return 4;
    default: return KeyMapEntry::kNoButton;
  }
}

// `count` entries of `map` from `first` on, as stored, and back.
void Encode(const KeyMap& map, int first, uint8_t* out, int count) {
  for (int i = 0; i < count; ++i, out += 16) {
    const KeyMapEntry& entry = map[first + i];
    PutLe32(out, entry.device);
    PutLe32(out + 4, entry.button);
    PutLe32(out + 8, entry.keyCode);
    PutLe32(out + 12, entry.keyData);
  }
}

void Decode(const uint8_t* in, int count, KeyMap& map, int first) {
  for (int i = 0; i < count; ++i, in += 16) {
    map[first + i] = {GetLe32(in), GetLe32(in + 4), GetLe32(in + 8), GetLe32(in + 12)};
  }
}

}  // namespace

std::string GetInputName(int entry) {
  static constexpr const char* kNames[] = {
      "Keypad *", "Keypad #",     "Left fire button", "Right fire button", "Joy Up",
      "Joy Down", "Joy Left",     "Joy Right",        "Purple button",     "Blue button",
      "Pedal",    "Spinner left", "Spinner right"};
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
    entry.button = DefaultButton(i);
    entry.keyCode = key.keyCode;
    entry.keyData = MakeKeyData(key.scanCode, key.extended);
  }
  return 1;
}

KeyMapBytes EncodeKeyMap(const KeyMap& map) {
  KeyMapBytes bytes{};
  Encode(map, 0, bytes.data(), kHandKeyMapEntries);
  return bytes;
}

void DecodeKeyMap(const KeyMapBytes& bytes, KeyMap& map) {
  Decode(bytes.data(), kHandKeyMapEntries, map, 0);
}

ExtraKeyMapBytes EncodeExtraKeys(const KeyMap& map) {
  ExtraKeyMapBytes bytes{};
  Encode(map, kHandKeyMapEntries, bytes.data(), kKeyMapEntries - kHandKeyMapEntries);
  return bytes;
}

void DecodeExtraKeys(const ExtraKeyMapBytes& bytes, KeyMap& map) {
  Decode(bytes.data(), kKeyMapEntries - kHandKeyMapEntries, map, kHandKeyMapEntries);
}

bool LoadStoredKeyMap(std::span<const uint8_t> stored, KeyMap& map) {
  if (stored.size() > kKeyMapBytes) return false;
  KeyMapBytes bytes = EncodeKeyMap(map);
  std::copy(stored.begin(), stored.end(), bytes.begin());
  DecodeKeyMap(bytes, map);
  return true;
}

bool LoadStoredExtraKeys(std::span<const uint8_t> stored, KeyMap& map) {
  if (stored.size() > kExtraKeyMapBytes) return false;
  ExtraKeyMapBytes bytes = EncodeExtraKeys(map);
  std::copy(stored.begin(), stored.end(), bytes.begin());
  DecodeExtraKeys(bytes, map);
  return true;
}
