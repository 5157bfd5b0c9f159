// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>
#include <string>
#include <utility>

#include "host/input/key_map.h"
#include "host/input/keyboard_state.h"
#include "host/input/physical_keys.h"

namespace {

constexpr uint32_t Xkb(int evdev) {
  return static_cast<uint32_t>(evdev + 8);
}

// The physical keys behind the default maps, by Linux evdev code.
constexpr std::array<std::array<int, 23>, 2> kDefaultMapKeys = {{
    {KEY_0,    KEY_1,     KEY_2,     KEY_3,     KEY_4,   KEY_5,     KEY_6,  KEY_7,
     KEY_8,    KEY_9,     KEY_MINUS, KEY_EQUAL, KEY_TAB, KEY_SPACE, KEY_UP, KEY_DOWN,
     KEY_LEFT, KEY_RIGHT, KEY_Q,     KEY_W,     KEY_A,   KEY_COMMA, KEY_DOT},
    {KEY_KP0, KEY_KP1, KEY_KP2,        KEY_KP3,     KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7,
     KEY_KP8, KEY_KP9, KEY_KPASTERISK, KEY_KPMINUS, KEY_Z,   KEY_X,   KEY_U,   KEY_N,
     KEY_H,   KEY_J,   KEY_C,          KEY_V,       KEY_B,   KEY_K,   KEY_L},
}};

TEST(KeyEvents, DefaultMapKeysGiveTheDefaultCodes) {
  KeyboardState keyboard;
  for (int controller = 0; controller < 2; ++controller) {
    KeyMap map{};
    ResetKeyMap(controller, map);
    for (int entry = 0; entry < kKeyMapEntries; ++entry) {
      SCOPED_TRACE(testing::Message() << "controller " << controller << " entry " << entry);
      const PhysicalKey* key = keyboard.OnKeyEvent(Xkb(kDefaultMapKeys[controller][entry]), true);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->virtualKey, map[entry].keyCode);
      EXPECT_EQ(key->KeyData(), map[entry].keyData);
      EXPECT_NE(keyboard.GetKeyState(map[entry].keyCode), 0);
      keyboard.OnKeyEvent(Xkb(kDefaultMapKeys[controller][entry]), false);
      EXPECT_EQ(keyboard.GetKeyState(map[entry].keyCode), 0);
    }
  }
}

TEST(KeyEvents, KeysSeenUnderXvfb) {
  // Native scan codes observed: cursor up 111, keypad 5 84, Q 24.
  const std::pair<uint32_t, int32_t> seen[] = {{111, 0x26}, {84, 0x65}, {24, 0x51}};
  for (const auto& [xkb, virtualKey] : seen) {
    const PhysicalKey* key = FindKeyByXkbCode(xkb);
    ASSERT_NE(key, nullptr) << xkb;
    EXPECT_EQ(key->virtualKey, virtualKey) << xkb;
  }
  EXPECT_EQ(FindKeyByXkbCode(24)->KeyData(), 0x00100001);  // Q: scan code 0x10
}

TEST(KeyEvents, OtherKeysMatchTheirLinuxCodes) {
  // A sample across the keyboard's blocks: evdev code, virtual key, scan code, extended.
  struct Case {
    int evdev;
    int32_t virtualKey;
    uint8_t scanCode;
    bool extended;
  };
  const Case cases[] = {
      {KEY_ESC, 0x1B, 0x01, false},       {KEY_BACKSPACE, 0x08, 0x0E, false},
      {KEY_ENTER, 0x0D, 0x1C, false},     {KEY_KPENTER, 0x0D, 0x1C, true},
      {KEY_LEFTCTRL, 0x11, 0x1D, false},  {KEY_RIGHTCTRL, 0x11, 0x1D, true},
      {KEY_LEFTSHIFT, 0x10, 0x2A, false}, {KEY_RIGHTSHIFT, 0x10, 0x36, false},
      {KEY_LEFTALT, 0x12, 0x38, false},   {KEY_RIGHTALT, 0x12, 0x38, true},
      {KEY_A, 0x41, 0x1E, false},         {KEY_M, 0x4D, 0x32, false},
      {KEY_SEMICOLON, 0xBA, 0x27, false}, {KEY_APOSTROPHE, 0xDE, 0x28, false},
      {KEY_GRAVE, 0xC0, 0x29, false},     {KEY_BACKSLASH, 0xDC, 0x2B, false},
      {KEY_SLASH, 0xBF, 0x35, false},     {KEY_KPSLASH, 0x6F, 0x35, true},
      {KEY_CAPSLOCK, 0x14, 0x3A, false},  {KEY_F1, 0x70, 0x3B, false},
      {KEY_F10, 0x79, 0x44, false},       {KEY_F11, 0x7A, 0x57, false},
      {KEY_F12, 0x7B, 0x58, false},       {KEY_NUMLOCK, 0x90, 0x45, true},
      {KEY_PAUSE, 0x13, 0x45, false},     {KEY_SCROLLLOCK, 0x91, 0x46, false},
      {KEY_SYSRQ, 0x2C, 0x37, true},      {KEY_KPPLUS, 0x6B, 0x4E, false},
      {KEY_KPDOT, 0x6E, 0x53, false},     {KEY_HOME, 0x24, 0x47, true},
      {KEY_END, 0x23, 0x4F, true},        {KEY_PAGEUP, 0x21, 0x49, true},
      {KEY_PAGEDOWN, 0x22, 0x51, true},   {KEY_INSERT, 0x2D, 0x52, true},
      {KEY_DELETE, 0x2E, 0x53, true},     {KEY_LEFTMETA, 0x5B, 0x5B, true},
      {KEY_RIGHTMETA, 0x5C, 0x5C, true},  {KEY_COMPOSE, 0x5D, 0x5D, true},
  };
  for (const Case& c : cases) {
    const PhysicalKey* key = FindKeyByXkbCode(Xkb(c.evdev));
    ASSERT_NE(key, nullptr) << "evdev " << c.evdev;
    EXPECT_EQ(key->virtualKey, c.virtualKey) << key->name;
    EXPECT_EQ(key->KeyData(), MakeKeyData(c.scanCode, c.extended)) << key->name;
  }
}

TEST(KeyTable, EveryKeyIsDistinctAndNamed) {
  std::set<uint32_t> xkbCodes;
  std::set<std::pair<uint8_t, bool>> scanCodes;
  std::set<std::string> names;
  for (const PhysicalKey& key : AllPhysicalKeys()) {
    SCOPED_TRACE(key.name);
    EXPECT_TRUE(xkbCodes.insert(key.xkbCode).second) << "xkb code twice";
    // Key names and the equality of captured keys rest on (scan code, extended).
    EXPECT_TRUE(scanCodes.insert({key.scanCode, key.extended}).second) << "scan code twice";
    EXPECT_TRUE(names.insert(key.name).second) << "name twice";
    EXPECT_GT(std::string(key.name).size(), 0u);
    EXPECT_LE(std::string(key.name).size(), 64u);
    EXPECT_EQ(FindKeyByXkbCode(key.xkbCode), &key);
    EXPECT_EQ(FindKeyByKeyMapCodes(key.virtualKey, key.KeyData()), &key);
    EXPECT_STREQ(GetKeyName(key.KeyData()), key.name);
    // Set-1 scan codes of the main block equal the Linux codes.
    if (!key.extended && key.xkbCode - 8 <= KEY_F12) {
      EXPECT_EQ(key.scanCode, key.xkbCode - 8);
    }
  }
  // The letters, digits and function keys are all there.
  const int letters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                         KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                         KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
  for (int i = 0; i < 26; ++i) {
    const PhysicalKey* key = FindKeyByXkbCode(Xkb(letters[i]));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->virtualKey, 'A' + i);
    EXPECT_EQ(key->name, std::string(1, static_cast<char>('A' + i)));
  }
  const int functionKeys[] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4,  KEY_F5,  KEY_F6,
                              KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12};
  for (int i = 0; i < 12; ++i) {
    const PhysicalKey* key = FindKeyByXkbCode(Xkb(functionKeys[i]));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->virtualKey, 0x70 + i);
  }
}

TEST(KeyNames, NamesFollowScanCodeAndExtendedFlag) {
  const std::pair<int32_t, const char*> cases[] = {
      {0x01480001, "Up"},
      {0x00480001, "Num 8"},
      {0x000F0001, "Tab"},
      {0x00390001, "Space"},
      {0x00100001, "Q"},
      {0x011C0001, "Num Enter"},
      {0x001C0001, "Enter"},
      {0x00450001, "Pause"},
      {0x01450001, "Num Lock"},
      {0x40480001, "Num 8"},  // previous-state and other bits do not matter
      {0, ""},
      {0x7FFFFFFF, ""},
      {-1, ""},
  };
  for (const auto& [keyData, name] : cases) {
    EXPECT_STREQ(GetKeyName(keyData), name) << std::hex << keyData;
  }
}

TEST(KeyState, HeldKeyReadsDownAtEveryQuery) {
  KeyboardState keyboard;
  EXPECT_EQ(keyboard.GetKeyState(0x41), 0);
  keyboard.OnKeyEvent(Xkb(KEY_A), true);
  EXPECT_NE(keyboard.GetKeyState(0x41), 0);
  EXPECT_NE(keyboard.GetKeyState(0x41), 0);
  EXPECT_EQ(keyboard.GetKeyState(0x42), 0);
  keyboard.OnKeyEvent(Xkb(KEY_A), false);
  EXPECT_EQ(keyboard.GetKeyState(0x41), 0);
}

TEST(KeyState, TapIsLatchedUntilItsKeyIsQueried) {
  KeyboardState keyboard;
  keyboard.OnKeyEvent(Xkb(KEY_A), true);
  keyboard.OnKeyEvent(Xkb(KEY_A), false);
  keyboard.OnKeyEvent(Xkb(KEY_B), true);
  keyboard.OnKeyEvent(Xkb(KEY_B), false);
  EXPECT_NE(keyboard.GetKeyState(0x41), 0);
  EXPECT_EQ(keyboard.GetKeyState(0x41), 0);
  // Querying A did not clear B's tap.
  EXPECT_NE(keyboard.GetKeyState(0x42), 0);
  EXPECT_EQ(keyboard.GetKeyState(0x42), 0);
}

TEST(KeyState, RepeatsAndStrayReleasesKeepTheCountRight) {
  KeyboardState keyboard;
  keyboard.OnKeyEvent(Xkb(KEY_A), false);  // release without press
  EXPECT_EQ(keyboard.GetKeyState(0x41), 0);
  keyboard.OnKeyEvent(Xkb(KEY_A), true);
  keyboard.OnKeyEvent(Xkb(KEY_A), true);  // auto repeat
  keyboard.OnKeyEvent(Xkb(KEY_A), true);
  keyboard.OnKeyEvent(Xkb(KEY_A), false);
  EXPECT_NE(keyboard.GetKeyState(0x41), 0);  // the tap
  EXPECT_EQ(keyboard.GetKeyState(0x41), 0);  // and up after one release
}

TEST(KeyState, KeysSharingACodeAndSideCodes) {
  KeyboardState keyboard;
  keyboard.OnKeyEvent(Xkb(KEY_LEFTSHIFT), true);
  keyboard.OnKeyEvent(Xkb(KEY_RIGHTSHIFT), true);
  keyboard.OnKeyEvent(Xkb(KEY_LEFTSHIFT), false);
  keyboard.GetKeyState(0xA0);  // consume the left-hand tap
  EXPECT_NE(keyboard.GetKeyState(0x10), 0);
  EXPECT_NE(keyboard.GetKeyState(0x10), 0);  // still held through the right one
  EXPECT_EQ(keyboard.GetKeyState(0xA0), 0);
  EXPECT_NE(keyboard.GetKeyState(0xA1), 0);
  keyboard.OnKeyEvent(Xkb(KEY_RIGHTSHIFT), false);
  keyboard.GetKeyState(0xA1);
  EXPECT_EQ(keyboard.GetKeyState(0x10), 0);
  EXPECT_EQ(keyboard.GetKeyState(0xA1), 0);
}

TEST(KeyState, UnknownCodesAreHarmless) {
  KeyboardState keyboard;
  EXPECT_EQ(keyboard.OnKeyEvent(0, true), nullptr);
  EXPECT_EQ(keyboard.OnKeyEvent(Xkb(84), true), nullptr);  // evdev 84 is unassigned
  EXPECT_EQ(keyboard.OnKeyEvent(0xFFFFFFFF, true), nullptr);
  EXPECT_FALSE(keyboard.SetVirtualKey(0x0C, true));  // no key has it
  EXPECT_FALSE(keyboard.SetVirtualKey(-5, true));
  EXPECT_FALSE(keyboard.SetMappedKey(0x7FFFFFFF, 0x7FFFFFFF, true));
  for (int32_t code : {-1, 256, 0x7FFFFFFF, INT32_MIN}) EXPECT_EQ(keyboard.GetKeyState(code), 0);
  for (int32_t code = 0; code < 256; ++code) EXPECT_EQ(keyboard.GetKeyState(code), 0) << code;
}

TEST(KeyState, MappedKeyPressesThatPhysicalKey) {
  KeyboardState keyboard;
  // Num Enter by its key-map codes; releasing the main Enter must not let it go.
  ASSERT_TRUE(keyboard.SetMappedKey(0x0D, MakeKeyData(0x1C, true), true));
  keyboard.OnKeyEvent(Xkb(KEY_ENTER), false);
  EXPECT_NE(keyboard.GetKeyState(0x0D), 0);
  EXPECT_NE(keyboard.GetKeyState(0x0D), 0);
  keyboard.OnKeyEvent(Xkb(KEY_KPENTER), false);
  EXPECT_EQ(keyboard.GetKeyState(0x0D), 0);
  // By code alone: the main-block key.
  ASSERT_TRUE(keyboard.SetVirtualKey(0x0D, true));
  keyboard.OnKeyEvent(Xkb(KEY_ENTER), false);
  keyboard.GetKeyState(0x0D);
  EXPECT_EQ(keyboard.GetKeyState(0x0D), 0);
  // Unknown scan code, known key code: falls back to the code.
  ASSERT_TRUE(keyboard.SetMappedKey(0x41, 0, true));
  EXPECT_NE(keyboard.GetKeyState(0x41), 0);
}

TEST(KeyState, ReleaseAllLetsHeldKeysGoButKeepsTaps) {
  KeyboardState keyboard;
  keyboard.OnKeyEvent(Xkb(KEY_A), true);
  keyboard.GetKeyState(0x41);
  keyboard.OnKeyEvent(Xkb(KEY_B), true);
  keyboard.ReleaseAll();
  EXPECT_EQ(keyboard.GetKeyState(0x41), 0);
  EXPECT_NE(keyboard.GetKeyState(0x42), 0);  // pressed since last asked
  EXPECT_EQ(keyboard.GetKeyState(0x42), 0);
  keyboard.OnKeyEvent(Xkb(KEY_A), true);  // and keys work again afterwards
  EXPECT_NE(keyboard.GetKeyState(0x41), 0);
}

}  // namespace
