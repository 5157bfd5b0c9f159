// SPDX-License-Identifier: MIT
// The core's states as a front end's save states, rewind and run-ahead take them: one size
// from the load on that holds every state the machine makes, written into the front end's
// buffer with nothing allocated, the same bytes for the same machine, loaded back from a
// larger buffer whose tail is zero, and a state of another size refused with the reason.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/machine/state_image.h"
#include "tests/frontends/libretro/libretro_test_support.h"
#include "tests/frontends/libretro/test_front_end.h"

// The sanitizers bring operator new of their own, which a count must not replace.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZW_COUNTS_ALLOCATIONS 0
#else
#define ZW_COUNTS_ALLOCATIONS 1
#endif

namespace {

// Allocations made through operator new while counting is on, the module's included: its
// references to operator new resolve to this program's.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

[[maybe_unused]] void* Allocate(size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

std::vector<uint8_t> Serialized(TestFrontEnd& front, size_t extra = 0) {
  std::vector<uint8_t> state(front.api.serializeSize() + extra, 0xA5);
  EXPECT_TRUE(front.api.serialize(state.data(), state.size())) << front.log;
  return state;
}

}  // namespace

#if ZW_COUNTS_ALLOCATIONS
// The nothrow forms call these; nothing here allocates over-aligned memory.
void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
  std::free(memory);
}
#endif

// Every shared cartridge kind: the size asked for at the load holds the state however the
// program has run since, sound, module and bank switches included.
TEST(LibretroStates, OneSizeFromTheLoadHoldsEveryState) {
  for (const std::string& rom : {kExample, kRomDir + "cvbasic_viboritas_sgm.rom",
                                 kRomDir + "megabanks_128k.rom", kRomDir + "pvcollib_music.rom"}) {
    SCOPED_TRACE(rom);
    TestFrontEnd front;
    ASSERT_TRUE(front.LoadFile(rom)) << front.log;
    const size_t size = front.api.serializeSize();
    ASSERT_GT(size, kStateHeaderSize);
    EXPECT_LE(size, kMaxStateImageSize);
    for (int step = 0; step < 4; ++step) {
      front.Press(0, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_RIGHT, step % 2);
      front.Run(100);
      EXPECT_EQ(front.api.serializeSize(), size);
      const std::vector<uint8_t> state = Serialized(front);
      const size_t end = ImageEnd(state);
      EXPECT_LE(end + kStateImageGrowth / 2, size) << "room for what grows";
      EXPECT_TRUE(std::all_of(state.begin() + static_cast<std::ptrdiff_t>(end), state.end(),
                              [](uint8_t b) { return b == 0; }));
    }
  }
}

TEST(LibretroStates, SerializeAllocatesNothing) {
  if (!ZW_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's operator new is not counted";
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kRomDir + "megabanks_128k.rom")) << front.log;
  front.Run(60);
  std::vector<uint8_t> state(front.api.serializeSize());
  // Once, so that whatever is made on first use is made.
  ASSERT_TRUE(front.api.serialize(state.data(), state.size()));
  allocations = 0;
  counting = true;
  bool saved = true;
  for (int i = 0; i < 10; ++i) {
    saved = front.api.serialize(state.data(), state.size()) && saved;
    (void)front.api.serializeSize();
  }
  counting = false;
  EXPECT_TRUE(saved);
  EXPECT_EQ(allocations.load(), 0);
  // The counter counts: a load makes its problems' texts.
  counting = true;
  std::vector<uint8_t> damaged = state;
  damaged[kStateHeaderSize + 40] ^= 1;
  EXPECT_FALSE(front.api.unserialize(damaged.data(), damaged.size()));
  counting = false;
  EXPECT_GT(allocations.load(), 0);
}

// What netplay compares and rewind stores as differences: the machine's bytes alone, no
// time of saving, so that the same machine gives the same state.
TEST(LibretroStates, TheSameMachineGivesTheSameBytes) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
  front.Run(100);
  const std::vector<uint8_t> first = Serialized(front);
  EXPECT_EQ(Serialized(front), first);
  front.Run(50);
  ASSERT_NE(Serialized(front), first);
  ASSERT_TRUE(front.api.unserialize(first.data(), first.size())) << front.log;
  EXPECT_EQ(Serialized(front), first);
  StateHeader header;
  ASSERT_TRUE(ReadStateHeader(first.data(), first.size(), header));
  EXPECT_EQ(header.savedAt, 0);
}

// A front end may hand the core a larger buffer than it asked for, and hand all of it back.
TEST(LibretroStates, SerializedIntoALargerBufferLoadsBack) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kControllerRom)) << front.log;
  front.Press(0, RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_RIGHT);
  front.Run(100);
  const std::vector<uint8_t> state = Serialized(front, 100);
  const size_t end = ImageEnd(state);
  EXPECT_TRUE(std::all_of(state.begin() + static_cast<std::ptrdiff_t>(end), state.end(),
                          [](uint8_t b) { return b == 0; }))
      << "the tail is zeros, not the buffer's old bytes";
  front.Run(100);
  const Frame straight = front.frame;
  ASSERT_TRUE(front.api.unserialize(state.data(), state.size())) << front.log;
  front.Run(100);
  EXPECT_EQ(front.frame.pixels, straight.pixels);
}

TEST(LibretroStates, AStateOfAnotherSizeIsRefusedWithItsReason) {
  TestFrontEnd front;
  ASSERT_TRUE(front.LoadFile(kExample)) << front.log;
  front.Run(50);
  const std::vector<uint8_t> state = Serialized(front);
  const size_t end = ImageEnd(state);
  std::vector<uint8_t> shorter(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(end) - 1);
  std::vector<uint8_t> trailing = state;
  trailing.back() = 0x01;
  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
    std::string reason;
  } cases[] = {
      {"one byte short", shorter,
       "it is cut short: " + std::to_string(end - 1) + " bytes of the " + std::to_string(end) +
           " bytes its header announces"},
      {"not zeros behind it", trailing,
       "it is damaged: " + std::to_string(state.size() - end) +
           " bytes follow the state its header announces"},
  };
  front.Run(10);
  const std::vector<uint8_t> before = Serialized(front);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    front.log.clear();
    EXPECT_FALSE(front.api.unserialize(c.bytes.data(), c.bytes.size()));
    EXPECT_NE(front.log.find("The state cannot be loaded: " + c.reason + "."), std::string::npos)
        << front.log;
    EXPECT_EQ(Serialized(front), before) << "the run is untouched";
  }
  // The image alone, without the tail the front end's buffer adds, loads.
  std::vector<uint8_t> image(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(end));
  EXPECT_TRUE(front.api.unserialize(image.data(), image.size())) << front.log;
}
