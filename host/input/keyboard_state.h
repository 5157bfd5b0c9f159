// SPDX-License-Identifier: MIT
// The host keyboard as the poll sees it: for every virtual-key code, whether the key is
// down now or went down since that code was last queried.
//
// Written by the user-interface thread from the window's key events, read by the
// emulation thread's poll; lock-free and race-free. A key pressed and released between two
// queries still reads as pressed once, at the next query of its code. Where two physical
// keys share a code (left and right Shift, Enter and Num Enter), the code is down while
// either is; the left- and right-hand modifier codes (0xA0-0xA5) are kept as well.
//
// Driving it without a window (the headless runner, tests): SetVirtualKey(code, down)
// presses the main key with that code, and SetMappedKey(entry.keyCode, entry.keyData,
// down) the physical key a key-map entry names. So "the key the default map assigns to
// input X of controller N" is:
//   KeyMap map;
//   ResetKeyMap(N, map);
//   keyboard.SetMappedKey(map[X].keyCode, map[X].keyData, down);
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "host/input/host_input.h"
#include "host/input/physical_keys.h"

class KeyboardState : public KeyStateSource {
 public:
  KeyboardState() = default;
  KeyboardState(const KeyboardState&) = delete;
  KeyboardState& operator=(const KeyboardState&) = delete;

  // A key event of the window: `xkbCode` is the native scan code (evdev code + 8). Auto
  // repeats may be passed too; a press of a key already down changes nothing. Returns the
  // key, whose virtualKey and KeyData() are what a key capture stores, or null for a code
  // not in the table (then ignored).
  const PhysicalKey* OnKeyEvent(uint32_t xkbCode, bool pressed);
  // False when no physical key has the code.
  bool SetVirtualKey(int32_t virtualKey, bool down);
  bool SetMappedKey(int32_t keyCode, int32_t keyData, bool down);
  // Every key up, as when the window loses the keyboard focus and misses the releases.
  // Taps not yet queried stay latched.
  void ReleaseAll();

  int GetKeyState(int32_t keyCode) override;

 private:
  static constexpr uint32_t kLatch = 0x10000;
  static constexpr uint32_t kCountMask = 0xFFFF;

  void SetKey(const PhysicalKey& key, bool down);
  void Press(uint8_t virtualKey);
  void Release(uint8_t virtualKey);

  // Per physical key (table index): 1 while down.
  std::array<std::atomic<uint8_t>, kMaxPhysicalKeys> physicalDown{};
  // Per virtual-key code: number of its physical keys down, plus kLatch once pressed and
  // until queried.
  std::array<std::atomic<uint32_t>, 256> virtualKeys{};
};
