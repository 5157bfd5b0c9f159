// SPDX-License-Identifier: MIT
#include "host/input/keyboard_state.h"

// Keeps one atomic word per virtual-key code, holding a count of the physical keys down and a
// latch set by each press. The setters look up a physical key, and SetKey turns a change of its
// state into Press or Release. GetKeyState reads the word and clears the latch, so a tap between
// two queries still shows once.
const PhysicalKey* KeyboardState::OnKeyEvent(uint32_t xkbCode, bool pressed) {
  const PhysicalKey* key = FindKeyByXkbCode(xkbCode);
  if (key) SetKey(*key, pressed);
  return key;
}

bool KeyboardState::SetVirtualKey(int32_t virtualKey, bool down) {
  const PhysicalKey* key = FindKeyByVirtualKey(virtualKey);
  if (key) SetKey(*key, down);
  return key != nullptr;
}

bool KeyboardState::SetMappedKey(int32_t keyCode, int32_t keyData, bool down) {
  const PhysicalKey* key = FindKeyByKeyMapCodes(keyCode, keyData);
  if (key) SetKey(*key, down);
  return key != nullptr;
}

// Keys already up drop out in SetKey, and latches stay, so a press not yet queried still reads 1
// afterwards.
void KeyboardState::ReleaseAll() {
  for (const PhysicalKey& key : AllPhysicalKeys()) SetKey(key, false);
}

int KeyboardState::GetKeyState(int32_t keyCode) {
  if (keyCode < 0 || keyCode >= static_cast<int32_t>(virtualKeys.size())) return 0;
  const uint32_t old = virtualKeys[keyCode].fetch_and(~kLatch, std::memory_order_acq_rel);
  // A key held since before the last query gives 0x8000, a new press still held 0x8001, a finished
  // tap 1.
  return ((old & kCountMask) ? 0x8000 : 0) | ((old & kLatch) ? 1 : 0);
}

void KeyboardState::SetKey(const PhysicalKey& key, bool down) {
  // The index comes from the address, so `key` must be an element of the table itself, not a copy.
  const size_t index = static_cast<size_t>(&key - AllPhysicalKeys().data());
  if (index >= physicalDown.size()) return;
  // Only a change of the physical key moves the counts, so repeats and stray releases
  // cannot unbalance them.
  if (physicalDown[index].exchange(down ? 1 : 0, std::memory_order_acq_rel) == (down ? 1 : 0)) {
    return;
  }
  if (down) {
    Press(key.virtualKey);
    if (key.sideVirtualKey) Press(key.sideVirtualKey);
  } else {
    Release(key.virtualKey);
    if (key.sideVirtualKey) Release(key.sideVirtualKey);
  }
}

void KeyboardState::Press(uint8_t virtualKey) {
  std::atomic<uint32_t>& word = virtualKeys[virtualKey];
  uint32_t old = word.load(std::memory_order_relaxed);
  // Count and latch change together, so a query never sees one without the other.
  while (!word.compare_exchange_weak(old, ((old + 1) & kCountMask) | kLatch,
                                     std::memory_order_acq_rel, std::memory_order_relaxed)) {
  }
}

void KeyboardState::Release(uint8_t virtualKey) {
  std::atomic<uint32_t>& word = virtualKeys[virtualKey];
  uint32_t old = word.load(std::memory_order_relaxed);
  // A failed exchange reloads `old`, so the zero check is repeated before each subtraction.
  while ((old & kCountMask) != 0 &&
         !word.compare_exchange_weak(old, old - 1, std::memory_order_acq_rel,
                                     std::memory_order_relaxed)) {
  }
}
