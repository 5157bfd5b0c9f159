// SPDX-License-Identifier: MIT
#include "host/state/rewind_ring.h"

#include <algorithm>
#include <cstring>

namespace {

// Stores a run of states as one whole newest state plus a chain of differences, each decodable
// only with the state after it. Push encodes the former newest against the new one and trims from
// the oldest end; Pop hands out the newest and rebuilds its predecessor from the last difference.
// A difference starts with one of these two tags: kWhole is followed by the older state's bytes,
// kDelta by groups of skip count, literal count and XORed bytes.
constexpr uint8_t kDelta = 0;
constexpr uint8_t kWhole = 1;
// A run of equal bytes shorter than this is cheaper kept inside the literal bytes.
constexpr size_t kMinRun = 4;

// Seven bits per byte, lowest first, with the top bit set on all but the last: 300 becomes 0xAC
// 0x02.
void PutCount(std::vector<uint8_t>& out, size_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

bool GetCount(const std::vector<uint8_t>& in, size_t& at, size_t* value) {
  *value = 0;
  // The shift limit keeps the shift below the width of 64 bits; a count still unfinished there, or
  // at the end of the input, is refused.
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const uint8_t byte = in[at++];
    *value |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The first index from `at` where the two differ; `size` when none does. Eight bytes at a
// time: most of two neighbouring states is equal.
size_t NextDifference(const uint8_t* a, const uint8_t* b, size_t at, size_t size) {
  while (at + 8 <= size) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    // The differing byte is somewhere in these eight; the byte loop below finds it.
    if (x != y) break;
    at += 8;
  }
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

// The end of the differing stretch from `at`: where a run of kMinRun equal bytes begins.
size_t StretchEnd(const uint8_t* a, const uint8_t* b, size_t at, size_t size) {
  size_t equal = 0;
  for (; at < size; ++at) {
    if (a[at] != b[at]) {
      equal = 0;
    } else if (++equal == kMinRun) {
      // Steps back to the run's first byte: with bytes 10 to 13 equal, `at` is 13 and the result
      // 10.
      return at + 1 - kMinRun;
    }
  }
  // An equal tail too short to count as a run is still left out of the stretch.
  return size - equal;
}

}  // namespace

RewindRing::RewindRing(size_t capacityStates, size_t budget)
    : capacity(std::max<size_t>(capacityStates, 1)), byteBudget(budget) {}

std::vector<uint8_t> RewindRing::Encode(const std::vector<uint8_t>& older,
                                        const std::vector<uint8_t>& newer) {
  std::vector<uint8_t> out;
  if (older.size() != newer.size()) {
    out.reserve(older.size() + 1);
    out.push_back(kWhole);
    out.insert(out.end(), older.begin(), older.end());
    return out;
  }
  out.push_back(kDelta);
  const size_t size = older.size();
  const uint8_t* a = older.data();
  const uint8_t* b = newer.data();
  size_t at = 0;
  while (at < size) {
    const size_t start = NextDifference(a, b, at, size);
    // An equal tail is not written, since Decode starts from a copy of the newer state. Two
    // identical states thus encode to the tag alone.
    if (start == size) break;
    const size_t end = StretchEnd(a, b, start, size);
    PutCount(out, start - at);
    PutCount(out, end - start);
    for (size_t i = start; i < end; ++i) out.push_back(a[i] ^ b[i]);
    at = end;
  }
  return out;
}

bool RewindRing::Decode(const std::vector<uint8_t>& delta, const std::vector<uint8_t>& newer,
                        std::vector<uint8_t>* older) {
  if (delta.empty()) return false;
  if (delta[0] == kWhole) {
    older->assign(delta.begin() + 1, delta.end());
    return true;
  }
  if (delta[0] != kDelta) return false;
  *older = newer;
  size_t in = 1;
  size_t at = 0;
  while (in < delta.size()) {
    size_t skip = 0;
    size_t count = 0;
    if (!GetCount(delta, in, &skip) || !GetCount(delta, in, &count)) return false;
    // Each check makes the next subtraction safe from wrapping: `at` never exceeds the size, and
    // `skip` is bounded before it is subtracted.
    if (skip > older->size() - at || count > older->size() - at - skip ||
        count > delta.size() - in) {
      return false;
    }
    at += skip;
    for (size_t i = 0; i < count; ++i) (*older)[at + i] ^= delta[in + i];
    at += count;
    in += count;
  }
  return true;
}

void RewindRing::Push(std::vector<uint8_t> state) {
  if (!newest.empty()) {
    std::vector<uint8_t> delta = Encode(newest, state);
    delta.shrink_to_fit();
    // Counted by capacity, which moving the vector into the deque preserves, so Pop and Trim
    // subtract the same amount.
    bytes += delta.capacity();
    deltas.push_back(std::move(delta));
  }
  newest = std::move(state);
  Trim();
}

bool RewindRing::Pop(std::vector<uint8_t>* state) {
  if (newest.empty()) return false;
  if (deltas.empty()) {
    *state = std::move(newest);
    newest.clear();
    return true;
  }
  std::vector<uint8_t> older;
  // Must run before `newest` is moved out, as it is the base for decoding.
  const bool decoded = Decode(deltas.back(), newest, &older);
  bytes -= deltas.back().capacity();
  deltas.pop_back();
  *state = std::move(newest);
  newest = decoded ? std::move(older) : std::vector<uint8_t>{};
  // A difference that cannot be decoded ends the history there.
  if (!decoded) Clear();
  return true;
}

void RewindRing::Clear() {
  newest.clear();
  newest.shrink_to_fit();
  deltas.clear();
  bytes = 0;
}

void RewindRing::Trim() {
  // Dropping the front is harmless to the rest, because no other difference is decoded from the
  // oldest state.
  while (!deltas.empty() && (Count() > capacity || Bytes() > byteBudget)) {
    bytes -= deltas.front().capacity();
    deltas.pop_front();
  }
}
