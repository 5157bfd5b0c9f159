// SPDX-License-Identifier: MIT
// The last seconds of play as machine states, for stepping back through them.
//
// The newest state is kept whole; each older one as its difference to the next newer
// (the bytes XORed, runs of zeros counted), which for states a few frames apart is a few
// hundred bytes to a few KB instead of the whole payload. A step back is then one decode of
// the newest difference, and dropping the oldest state is dropping its difference. States
// of another length than the next newer one (a machine that changed its make-up) are kept
// whole.
//
// Plain C++, standard library only. Threads: one at a time (the emulation thread, under
// the emulation lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class RewindRing {
 public:
  // At most `capacity` states and about `byteBudget` bytes; the oldest go first. The
  // newest is always kept.
  RewindRing(size_t capacity, size_t byteBudget);

  // Adds the newest state.
  void Push(std::vector<uint8_t> state);
  // Takes the newest state out: false when the ring is empty.
  bool Pop(std::vector<uint8_t>* state);
  void Clear();

  size_t Count() const { return deltas.size() + (newest.empty() ? 0 : 1); }
  // The memory the states take (the buffers' capacities).
  size_t Bytes() const { return bytes + newest.capacity(); }
  size_t Capacity() const { return capacity; }

  // The difference encoding on its own, for tests: `older` from `newer` and back.
  static std::vector<uint8_t> Encode(const std::vector<uint8_t>& older,
                                     const std::vector<uint8_t>& newer);
  static bool Decode(const std::vector<uint8_t>& delta, const std::vector<uint8_t>& newer,
                     std::vector<uint8_t>* older);

 private:
  void Trim();

  size_t capacity;
  size_t byteBudget;
  std::vector<uint8_t> newest;
  std::deque<std::vector<uint8_t>> deltas;  // front: the oldest
  size_t bytes = 0;                         // of the deltas
};
