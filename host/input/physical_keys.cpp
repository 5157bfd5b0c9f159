// SPDX-License-Identifier: MIT
#include "host/input/physical_keys.h"

#include <iterator>

namespace {

// xkb code, virtual key, side virtual key, scan code, extended, name.
constexpr PhysicalKey kKeys[] = {
    {9, 0x1B, 0, 0x01, false, "Esc"},
    {10, 0x31, 0, 0x02, false, "1"},
    {11, 0x32, 0, 0x03, false, "2"},
    {12, 0x33, 0, 0x04, false, "3"},
    {13, 0x34, 0, 0x05, false, "4"},
    {14, 0x35, 0, 0x06, false, "5"},
    {15, 0x36, 0, 0x07, false, "6"},
    {16, 0x37, 0, 0x08, false, "7"},
    {17, 0x38, 0, 0x09, false, "8"},
    {18, 0x39, 0, 0x0A, false, "9"},
    {19, 0x30, 0, 0x0B, false, "0"},
    {20, 0xBD, 0, 0x0C, false, "-"},
    {21, 0xBB, 0, 0x0D, false, "="},
    {22, 0x08, 0, 0x0E, false, "Backspace"},
    {23, 0x09, 0, 0x0F, false, "Tab"},
    {24, 0x51, 0, 0x10, false, "Q"},
    {25, 0x57, 0, 0x11, false, "W"},
    {26, 0x45, 0, 0x12, false, "E"},
    {27, 0x52, 0, 0x13, false, "R"},
    {28, 0x54, 0, 0x14, false, "T"},
    {29, 0x59, 0, 0x15, false, "Y"},
    {30, 0x55, 0, 0x16, false, "U"},
    {31, 0x49, 0, 0x17, false, "I"},
    {32, 0x4F, 0, 0x18, false, "O"},
    {33, 0x50, 0, 0x19, false, "P"},
    {34, 0xDB, 0, 0x1A, false, "["},
    {35, 0xDD, 0, 0x1B, false, "]"},
    {36, 0x0D, 0, 0x1C, false, "Enter"},
    {37, 0x11, 0xA2, 0x1D, false, "Ctrl"},
    {38, 0x41, 0, 0x1E, false, "A"},
    {39, 0x53, 0, 0x1F, false, "S"},
    {40, 0x44, 0, 0x20, false, "D"},
    {41, 0x46, 0, 0x21, false, "F"},
    {42, 0x47, 0, 0x22, false, "G"},
    {43, 0x48, 0, 0x23, false, "H"},
    {44, 0x4A, 0, 0x24, false, "J"},
    {45, 0x4B, 0, 0x25, false, "K"},
    {46, 0x4C, 0, 0x26, false, "L"},
    {47, 0xBA, 0, 0x27, false, ";"},
    {48, 0xDE, 0, 0x28, false, "'"},
    {49, 0xC0, 0, 0x29, false, "`"},
    {50, 0x10, 0xA0, 0x2A, false, "Shift"},
    {51, 0xDC, 0, 0x2B, false, "\\"},
    {52, 0x5A, 0, 0x2C, false, "Z"},
    {53, 0x58, 0, 0x2D, false, "X"},
    {54, 0x43, 0, 0x2E, false, "C"},
    {55, 0x56, 0, 0x2F, false, "V"},
    {56, 0x42, 0, 0x30, false, "B"},
    {57, 0x4E, 0, 0x31, false, "N"},
    {58, 0x4D, 0, 0x32, false, "M"},
    {59, 0xBC, 0, 0x33, false, ","},
    {60, 0xBE, 0, 0x34, false, "."},
    {61, 0xBF, 0, 0x35, false, "/"},
    {62, 0x10, 0xA1, 0x36, false, "Right Shift"},
    {63, 0x6A, 0, 0x37, false, "Num *"},
    {64, 0x12, 0xA4, 0x38, false, "Alt"},
    {65, 0x20, 0, 0x39, false, "Space"},
    {66, 0x14, 0, 0x3A, false, "Caps Lock"},
    {67, 0x70, 0, 0x3B, false, "F1"},
    {68, 0x71, 0, 0x3C, false, "F2"},
    {69, 0x72, 0, 0x3D, false, "F3"},
    {70, 0x73, 0, 0x3E, false, "F4"},
    {71, 0x74, 0, 0x3F, false, "F5"},
    {72, 0x75, 0, 0x40, false, "F6"},
    {73, 0x76, 0, 0x41, false, "F7"},
    {74, 0x77, 0, 0x42, false, "F8"},
    {75, 0x78, 0, 0x43, false, "F9"},
    {76, 0x79, 0, 0x44, false, "F10"},
    // Num Lock and Pause share scan code 0x45; Num Lock is the extended one.
    {77, 0x90, 0, 0x45, true, "Num Lock"},
    {78, 0x91, 0, 0x46, false, "Scroll Lock"},
    {79, 0x67, 0, 0x47, false, "Num 7"},
    {80, 0x68, 0, 0x48, false, "Num 8"},
    {81, 0x69, 0, 0x49, false, "Num 9"},
    {82, 0x6D, 0, 0x4A, false, "Num -"},
    {83, 0x64, 0, 0x4B, false, "Num 4"},
    {84, 0x65, 0, 0x4C, false, "Num 5"},
    {85, 0x66, 0, 0x4D, false, "Num 6"},
    {86, 0x6B, 0, 0x4E, false, "Num +"},
    {87, 0x61, 0, 0x4F, false, "Num 1"},
    {88, 0x62, 0, 0x50, false, "Num 2"},
    {89, 0x63, 0, 0x51, false, "Num 3"},
    {90, 0x60, 0, 0x52, false, "Num 0"},
    {91, 0x6E, 0, 0x53, false, "Num Del"},
    // The extra key left of Z on ISO keyboards; harmless where it is missing.
    {94, 0xE2, 0, 0x56, false, "102nd Key"},
    {95, 0x7A, 0, 0x57, false, "F11"},
    {96, 0x7B, 0, 0x58, false, "F12"},
    {104, 0x0D, 0, 0x1C, true, "Num Enter"},
    {105, 0x11, 0xA3, 0x1D, true, "Right Ctrl"},
    {106, 0x6F, 0, 0x35, true, "Num /"},
    {107, 0x2C, 0, 0x37, true, "Prnt Scrn"},
    {108, 0x12, 0xA5, 0x38, true, "Right Alt"},
    {110, 0x24, 0, 0x47, true, "Home"},
    {111, 0x26, 0, 0x48, true, "Up"},
    {112, 0x21, 0, 0x49, true, "Page Up"},
    {113, 0x25, 0, 0x4B, true, "Left"},
    {114, 0x27, 0, 0x4D, true, "Right"},
    {115, 0x23, 0, 0x4F, true, "End"},
    {116, 0x28, 0, 0x50, true, "Down"},
    {117, 0x22, 0, 0x51, true, "Page Down"},
    {118, 0x2D, 0, 0x52, true, "Insert"},
    {119, 0x2E, 0, 0x53, true, "Delete"},
    {127, 0x13, 0, 0x45, false, "Pause"},
    {133, 0x5B, 0, 0x5B, true, "Left Super"},
    {134, 0x5C, 0, 0x5C, true, "Right Super"},
    {135, 0x5D, 0, 0x5D, true, "Application"},
};

// Key state elsewhere is kept in arrays of kMaxPhysicalKeys entries indexed by a key's place in
// this table, as KeyboardState::physicalDown is, so a table that outgrew the constant would index
// past their end. Adding keys beyond it means raising the constant first.
static_assert(std::size(kKeys) <= kMaxPhysicalKeys);

}  // namespace

// The span views the constant table itself, so it and the key pointers the lookups below return
// stay valid for the whole run and need no freeing. A key's offset from the start of the span is
// its table index.
std::span<const PhysicalKey> AllPhysicalKeys() {
  return kKeys;
}

// A linear scan that compares the full 32-bit code, so a large value cannot be cut down to match a
// small one. Codes in the table's gaps, such as 92 and 93, give null.
const PhysicalKey* FindKeyByXkbCode(uint32_t xkbCode) {
  for (const PhysicalKey& key : kKeys) {
    if (key.xkbCode == xkbCode) return &key;
  }
  return nullptr;
}

// Table order decides between keys that share a code: 0x0D gives Enter (xkb 36) because it stands
// before Num Enter (xkb 104), and 0x10 gives the left Shift, so reordering rows changes the
// result. Only the generic code is compared, not sideVirtualKey: 0xA1 finds nothing, although
// Right Shift carries it as its side code.
const PhysicalKey* FindKeyByVirtualKey(int32_t virtualKey) {
  for (const PhysicalKey& key : kKeys) {
    if (key.virtualKey == virtualKey) return &key;
  }
  return nullptr;
}

// Key code and key data together tell twins apart: 0x0D with scan code 0x1C is Enter when not
// extended and Num Enter when extended.
const PhysicalKey* FindKeyByKeyMapCodes(int32_t keyCode, int32_t keyData) {
  for (const PhysicalKey& key : kKeys) {
    if (key.virtualKey == keyCode && key.scanCode == KeyDataScanCode(keyData) &&
        key.extended == KeyDataExtended(keyData)) {
      return &key;
    }
  }
  // Reached when no row matches all three values. The key code then outweighs the key data: 0x41
  // with the scan code of Q still gives the A key, and 0x0D with an unknown scan code gives Enter.
  // A key code in no row gives null.
  return FindKeyByVirtualKey(keyCode);
}

// Goes by the key data alone, since scan code and extended flag identify a row without the
// virtual-key code. The result is never null and points to a string literal, so the caller may
// keep it and must not free it.
const char* GetKeyName(int32_t keyData) {
  for (const PhysicalKey& key : kKeys) {
    // Both parts are needed: scan code 0x47 is "Num 7" without the extended flag and "Home" with
    // it.
    if (key.scanCode == KeyDataScanCode(keyData) && key.extended == KeyDataExtended(keyData)) {
      return key.name;
    }
  }
  return "";
}
