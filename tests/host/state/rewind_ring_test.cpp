// SPDX-License-Identifier: MIT
// The rewind ring: the difference encoding, newest-first stepping back, its bounds, and
// the states of a real program over the ring's 20 seconds.
#include "host/state/rewind_ring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/state_rig.h"

namespace {

// Flips the bytes at the given positions by XOR with the low byte of 0x5A + i. A position where i
// % 256 is 166 would get a mask of zero and stay as it was, so new cases must avoid those.
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, std::initializer_list<size_t> at) {
  for (const size_t i : at) bytes[i] ^= static_cast<uint8_t>(0x5A + i);
  return bytes;
}

TEST(RewindEncoding, DecodesEveryKindOfDifference) {
  const std::vector<uint8_t> base(1000, 0x33);
  std::vector<uint8_t> noise(1000);
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  const struct {
    const char* name;
    std::vector<uint8_t> older;
    std::vector<uint8_t> newer;
    size_t maxSize;  // of the encoding
  } cases[] = {
      {"equal", base, base, 1},
      {"first byte", Changed(base, {0}), base, 4},
      {"last byte", Changed(base, {999}), base, 5},
      {"close together", Changed(base, {500, 502, 505}), base, 10},
      {"far apart", Changed(base, {3, 400, 998}), base, 12},
      {"everything", noise, base, 1004},
      {"another length", std::vector<uint8_t>(10, 1), base, 11},
      {"empty older", {}, base, 1},
      {"both empty", {}, {}, 1},
  };
  // Decode gets the newer state and must rebuild the older one, the direction a step back takes.
  // Where the lengths differ, the older state's own length has to come back too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> delta = RewindRing::Encode(c.older, c.newer);
    EXPECT_LE(delta.size(), c.maxSize);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(RewindRing::Decode(delta, c.newer, &decoded));
    EXPECT_EQ(decoded, c.older);
  }
  // A damaged difference is refused, never read past.
  const std::vector<uint8_t> delta = RewindRing::Encode(Changed(base, {10, 900}), base);
  std::vector<uint8_t> decoded;
  for (size_t cut = 1; cut < delta.size(); ++cut) {
    const std::vector<uint8_t> shorter(delta.begin(), delta.begin() + cut);
    RewindRing::Decode(shorter, base, &decoded);  // refused or a wrong state, but in bounds
  }
  EXPECT_FALSE(RewindRing::Decode({0, 0xFF, 0xFF, 0xFF}, base, &decoded));
  EXPECT_FALSE(RewindRing::Decode({7}, base, &decoded));
  // An empty difference is refused, so even two equal states need one byte to encode.
  EXPECT_FALSE(RewindRing::Decode({}, base, &decoded));
}

TEST(RewindRing, StepsBackNewestFirstWithinItsBounds) {
  RewindRing ring(10, 1 << 20);
  std::vector<std::vector<uint8_t>> states;
  for (int i = 0; i < 30; ++i) {
    std::vector<uint8_t> state(4096, 0);
    // Neighbouring states differ in three bytes: the old marker, the new one and the last byte.
    state[i * 7] = static_cast<uint8_t>(i + 1);
    state[4095] = static_cast<uint8_t>(i);
    states.push_back(state);
    ring.Push(state);
  }
  // Thirty states of 4096 bytes are 120 KiB even unencoded, well under the 1 MiB budget, so only
  // the limit of 10 drops states here: 0 to 19 go, 20 to 29 stay.
  EXPECT_EQ(ring.Count(), 10u);
  std::vector<uint8_t> state;
  for (int i = 29; i >= 20; --i) {
    ASSERT_TRUE(ring.Pop(&state));
    EXPECT_EQ(state, states[i]) << i;
  }
  EXPECT_FALSE(ring.Pop(&state));
  EXPECT_EQ(ring.Count(), 0u);
  EXPECT_EQ(ring.Bytes(), 0u);

  // Differences that do not compress: the byte budget bounds the ring, the newest stays.
  RewindRing small(1000, 64 * 1024);
  std::mt19937 random(1);
  for (int i = 0; i < 100; ++i) {
    std::vector<uint8_t> noise(8192);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    small.Push(noise);
    EXPECT_LE(small.Bytes(), 64u * 1024);
  }
  // At least two states must remain, so a ring that kept just the newest would fail.
  EXPECT_GE(small.Count(), 2u);
  // A budget of 10 bytes is less than one 100-byte state, yet the last push must still come back
  // whole.
  RewindRing tiny(1000, 10);
  tiny.Push(std::vector<uint8_t>(100, 1));
  tiny.Push(std::vector<uint8_t>(100, 2));
  EXPECT_EQ(tiny.Count(), 1u);
  ASSERT_TRUE(tiny.Pop(&state));
  EXPECT_EQ(state, std::vector<uint8_t>(100, 2));
}

// Twenty seconds of a game, a state every second frame: every state comes back exactly,
// and the ring stays small.
TEST(RewindRing, HoldsTwentySecondsOfAGame) {
  StateRig rig(std::string(ZW_TESTDATA_DIR) + "/roms/pvcollib_bunny.rom");
  ASSERT_TRUE(rig.Ok());
  // The limit equals the number of pushes, so no state may be dropped.
  RewindRing ring(600, 64u << 20);
  std::vector<std::vector<uint8_t>> kept;
  for (int i = 0; i < 600; ++i) {
    rig.RunFrames(2);
    std::vector<uint8_t> state = rig.machine.SaveState();
    // Copied before the move below empties `state`. Twelve samples are kept, and state 550 is
    // compared with kept[11].
    if (i % 50 == 0) kept.push_back(state);
    ring.Push(std::move(state));
  }
  EXPECT_EQ(ring.Count(), 600u);
  EXPECT_LT(ring.Bytes(), 8u << 20) << "the differences do not compress";
  std::vector<uint8_t> state;
  for (int i = 599; i >= 0; --i) {
    ASSERT_TRUE(ring.Pop(&state));
    if (i % 50 == 0) {
      EXPECT_EQ(state, kept[i / 50]) << "state " << i;
    }
  }
  // `state` now holds the oldest one, from i = 0, and the machine itself must accept it.
  std::string problem;
  EXPECT_TRUE(rig.machine.LoadState(state.data(), state.size(), &problem)) << problem;
}

}  // namespace
