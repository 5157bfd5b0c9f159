// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "host/input/host_input.h"
#include "host/input/key_map.h"

namespace {

struct DefaultCase {
  int32_t keyCode;
  int32_t keyData;
};

// The default maps entry by entry: key code and key data (0x00SS0001, 0x01SS0001 for the
// extended cursor keys).
constexpr std::array<std::array<DefaultCase, 23>, 2> kDefaults = {{
    {{{0x30, 0x000B0001}, {0x31, 0x00020001}, {0x32, 0x00030001}, {0x33, 0x00040001},
      {0x34, 0x00050001}, {0x35, 0x00060001}, {0x36, 0x00070001}, {0x37, 0x00080001},
      {0x38, 0x00090001}, {0x39, 0x000A0001}, {0xBD, 0x000C0001}, {0xBB, 0x000D0001},
      {0x09, 0x000F0001}, {0x20, 0x00390001}, {0x26, 0x01480001}, {0x28, 0x01500001},
      {0x25, 0x014B0001}, {0x27, 0x014D0001}, {0x51, 0x00100001}, {0x57, 0x00110001},
      {0x41, 0x001E0001}, {0xBC, 0x00330001}, {0xBE, 0x00340001}}},
    {{{0x60, 0x00520001}, {0x61, 0x004F0001}, {0x62, 0x00500001}, {0x63, 0x00510001},
      {0x64, 0x004B0001}, {0x65, 0x004C0001}, {0x66, 0x004D0001}, {0x67, 0x00470001},
      {0x68, 0x00480001}, {0x69, 0x00490001}, {0x6A, 0x00370001}, {0x6D, 0x004A0001},
      {0x5A, 0x002C0001}, {0x58, 0x002D0001}, {0x55, 0x00160001}, {0x4E, 0x00310001},
      {0x48, 0x00230001}, {0x4A, 0x00240001}, {0x43, 0x002E0001}, {0x56, 0x002F0001},
      {0x42, 0x00300001}, {0x4B, 0x00250001}, {0x4C, 0x00260001}}},
}};

TEST(KeyMap, DefaultMapsHoldTheDefaultKeys) {
  for (int controller = 0; controller < 2; ++controller) {
    KeyMap map{};
    ASSERT_EQ(ResetKeyMap(controller, map), 1);
    for (int i = 0; i < kKeyMapEntries; ++i) {
      SCOPED_TRACE(testing::Message() << "controller " << controller << " entry " << i);
      EXPECT_EQ(map[i].device, -1);
      // The fire, purple, blue and pedal entries preset to joystick buttons 0-4.
      const int32_t buttons[] = {0, 1, -1, -1, -1, -1, 2, 3, 4, -1, -1};
      EXPECT_EQ(map[i].button, i >= 12 ? buttons[i - 12] : -1);
      EXPECT_EQ(map[i].keyCode, kDefaults[controller][i].keyCode);
      EXPECT_EQ(map[i].keyData, kDefaults[controller][i].keyData);
    }
  }
}

TEST(KeyMap, ResetRefusesOtherControllers) {
  KeyMap map{};
  map[0].keyCode = 0x41;
  const KeyMap before = map;
  EXPECT_EQ(ResetKeyMap(2, map), 0);
  EXPECT_EQ(ResetKeyMap(-1, map), 0);
  EXPECT_EQ(map, before);
}

TEST(KeyMap, HostInputStartsWithKeyboardSourcesAndDefaultMaps) {
  HostInput input(nullptr, nullptr);
  for (int controller = 0; controller < 2; ++controller) {
    KeyMap expected{};
    ResetKeyMap(controller, expected);
    EXPECT_EQ(input.joystickSources[controller], -1);
    EXPECT_EQ(input.keyMaps[controller], expected);
    EXPECT_EQ(input.GetPosition(controller), (JoystickPosition{0, 0, 0}));
  }
}

TEST(KeyMap, EncodesLittleEndianFieldsInOrder) {
  KeyMap map{};
  ResetKeyMap(0, map);
  map[17] = {0x01020304, -2, 0x7FFFFFFF, INT32_MIN};
  const KeyMapBytes bytes = EncodeKeyMap(map);
  const std::array<uint8_t, 16> entry0 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0x30, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0B, 0x00};
  const std::array<uint8_t, 16> entry14 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0x26, 0x00, 0x00, 0x00, 0x01, 0x00, 0x48, 0x01};
  const std::array<uint8_t, 16> entry17 = {0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80};
  EXPECT_TRUE(std::equal(entry0.begin(), entry0.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(entry14.begin(), entry14.end(), bytes.begin() + 14 * 16));
  EXPECT_TRUE(std::equal(entry17.begin(), entry17.end(), bytes.begin() + 17 * 16));
  EXPECT_EQ(bytes[12 * 16 + 4], 0x00);  // left fire: button 0
  EXPECT_EQ(bytes[13 * 16 + 4], 0x01);  // right fire: button 1
}

// The two stored parts each round-trip, and each leaves the other's entries as they are.
TEST(KeyMap, StoredBytesRoundTrip) {
  KeyMapBytes stored{};
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i * 37 + 11);
  KeyMap defaults{};
  ResetKeyMap(0, defaults);
  KeyMap map = defaults;
  DecodeKeyMap(stored, map);
  EXPECT_EQ(map[0].device, 0x7A55300B);
  EXPECT_EQ(map[0].button, 0x0EE9C49F);
  EXPECT_EQ(map[0].keyData, 0x3611ECC7);
  EXPECT_EQ(EncodeKeyMap(map), stored);
  for (int i = kHandKeyMapEntries; i < kKeyMapEntries; ++i) EXPECT_EQ(map[i], defaults[i]) << i;

  ExtraKeyMapBytes extra{};
  for (size_t i = 0; i < extra.size(); ++i) extra[i] = static_cast<uint8_t>(i * 13 + 5);
  DecodeExtraKeys(extra, map);
  EXPECT_EQ(EncodeExtraKeys(map), extra);
  EXPECT_EQ(EncodeKeyMap(map), stored);
  EXPECT_EQ(map[kInputPurple].device, 0x2C1F1205);
  // The purple button's entry as the extra part's first: Q for controller 1.
  const ExtraKeyMapBytes defaultExtra = EncodeExtraKeys(defaults);
  const std::array<uint8_t, 16> purple = {0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,
                                          0x51, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10, 0x00};
  EXPECT_TRUE(std::equal(purple.begin(), purple.end(), defaultExtra.begin()));
}

TEST(KeyMap, StoredValueLoadsLikeTheSettingsRead) {
  KeyMap defaults{};
  ResetKeyMap(1, defaults);
  KeyMap other{};
  ResetKeyMap(0, other);
  const KeyMapBytes stored = EncodeKeyMap(other);

  KeyMap map = defaults;
  EXPECT_TRUE(LoadStoredKeyMap(stored, map));
  EXPECT_EQ(EncodeKeyMap(map), EncodeKeyMap(other));
  EXPECT_EQ(EncodeExtraKeys(map), EncodeExtraKeys(defaults)) << "the extra entries stay";

  // 20 bytes: entry 0 whole and the device field of entry 1; the rest stays.
  map = defaults;
  EXPECT_TRUE(LoadStoredKeyMap(std::span(stored).first(20), map));
  EXPECT_EQ(map[0], other[0]);
  EXPECT_EQ(map[1].device, other[1].device);
  EXPECT_EQ(map[1].keyCode, defaults[1].keyCode);
  for (int i = 2; i < kKeyMapEntries; ++i) EXPECT_EQ(map[i], defaults[i]) << i;

  // 2 bytes: half a field.
  map = defaults;
  const uint8_t half[] = {0x05, 0x00};
  EXPECT_TRUE(LoadStoredKeyMap(half, map));
  EXPECT_EQ(map[0].device, int32_t(0xFFFF0005));

  map = defaults;
  std::vector<uint8_t> tooLong(stored.begin(), stored.end());
  tooLong.push_back(0);
  EXPECT_FALSE(LoadStoredKeyMap(tooLong, map));
  EXPECT_EQ(map, defaults);
  EXPECT_TRUE(LoadStoredKeyMap({}, map));
  EXPECT_EQ(map, defaults);

  // The extra entries by the same rule, in their own value.
  const ExtraKeyMapBytes extra = EncodeExtraKeys(other);
  EXPECT_TRUE(LoadStoredExtraKeys(std::span(extra).first(16), map));
  EXPECT_EQ(map[kInputPurple], other[kInputPurple]);
  EXPECT_EQ(map[kInputBlue], defaults[kInputBlue]);
  EXPECT_EQ(map[0], defaults[0]);
  std::vector<uint8_t> extraTooLong(extra.begin(), extra.end());
  extraTooLong.push_back(0);
  EXPECT_FALSE(LoadStoredExtraKeys(extraTooLong, map));
  EXPECT_EQ(map[kInputBlue], defaults[kInputBlue]);
}

TEST(KeyMapTest, InputNamesByEntry) {
  const std::pair<int, const char*> cases[] = {{0, "Keypad 0"},
                                               {9, "Keypad 9"},
                                               {10, "Keypad *"},
                                               {11, "Keypad #"},
                                               {12, "Left fire button"},
                                               {13, "Right fire button"},
                                               {14, "Joy Up"},
                                               {15, "Joy Down"},
                                               {16, "Joy Left"},
                                               {17, "Joy Right"},
                                               {18, "Purple button"},
                                               {19, "Blue button"},
                                               {20, "Pedal"},
                                               {21, "Spinner left"},
                                               {22, "Spinner right"},
                                               {23, ""},
                                               {-1, ""}};
  for (const auto& [entry, name] : cases) EXPECT_EQ(GetInputName(entry), name) << entry;
}

}  // namespace
