// SPDX-License-Identifier: MIT
// The board's part of the machine state: the 32-bit word inside the memory's section, where
// old states have it; the MegaCart's selected bank coming back with a state; every bank
// that is not one of the cartridge's refused, leaving the machine as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "tests/core/cartridge/cartridge_images.h"

namespace {

using cartridge_images::MegaCart;
using cartridge_images::Standard;

uint32_t Word(const std::vector<uint8_t>& state, size_t at) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(state[at + i]) << (8 * i);
  return word;
}

// Where the memory section's body starts in a payload, after its tag and length.
size_t MemoryBody(const std::vector<uint8_t>& state) {
  for (size_t at = 0; at + 8 <= state.size(); at += 8 + Word(state, at + 4)) {
    if (std::memcmp(&state[at], "MEM ", 4) == 0) return at + 8;
  }
  ADD_FAILURE() << "no memory section";
  return 0;
}

// The board's word: after the module's three switches.
constexpr size_t kBankWord = 3;

void SetBankWord(std::vector<uint8_t>& state, uint32_t word) {
  const size_t at = MemoryBody(state) + kBankWord;
  for (int i = 0; i < 4; ++i) state[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

// A machine with `image` in it (none when empty), after a read of `select`.
void Prepare(ConsoleMachine& machine, const std::vector<uint8_t>& image, uint16_t select) {
  ASSERT_EQ(machine.Initialize(), 1);
  if (!image.empty()) {
    ASSERT_NE(machine.LoadCartridgeData(image.data(), static_cast<uint32_t>(image.size())), 0u);
  }
  machine.GetCpu().ReadMemory(select);
}

// The section keeps the layout old states have: three switches, the word, the RAMs.
TEST(BoardState, TheWordSitsWhereOldStatesHaveIt) {
  const struct {
    std::vector<uint8_t> image;
    uint16_t select;
    uint32_t word;
  } cases[] = {
      {{}, 0xFFC3, 0},
      {Standard(0x100), 0xFFC3, 0},
      {MegaCart(8), 0xFFC3, 3},
      {MegaCart(8), 0xFFFF, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.size() << " bytes, word " << c.word);
    ConsoleMachine machine;
    Prepare(machine, c.image, c.select);
    const std::vector<uint8_t> state = machine.SaveState();
    const size_t body = MemoryBody(state);
    EXPECT_EQ(Word(state, body - 4), 3u + 4u + 0x400u + 0x2000u + 0x6000u);
    EXPECT_EQ(Word(state, body + kBankWord), c.word);
  }
}

TEST(BoardState, TheSelectedBankComesBack) {
  const std::vector<uint8_t> image = MegaCart(8);
  ConsoleMachine saver;
  Prepare(saver, image, 0xFFC5);
  const std::vector<uint8_t> saved = saver.SaveState();

  ConsoleMachine loader;
  Prepare(loader, image, 0xFFC2);
  std::string problem;
  ASSERT_TRUE(loader.LoadState(saved.data(), saved.size(), &problem)) << problem;
  EXPECT_EQ(loader.GetCartridgeBoard()->GetSelectedBank(), 5u);
  EXPECT_EQ(loader.GetMemoryMap().Peek(0xC002), 0x15);
  // The select page shows the loaded bank too, to a look and to the CPU.
  EXPECT_EQ(loader.GetMemoryMap().Peek(0xFF00), 0x15);
  EXPECT_EQ(loader.GetCpu().ReadMemory(0xFF00), 0x15);
  EXPECT_EQ(loader.SaveState(), saved);
  // It selects on from there.
  loader.GetCpu().ReadMemory(0xFFC1);
  EXPECT_EQ(loader.GetMemoryMap().Peek(0xC002), 0x11);
}

TEST(BoardState, BanksNotTheCartridgesAreRefused) {
  const struct {
    std::vector<uint8_t> image;  // empty: no cartridge
    uint32_t word;
    bool loads;
  } cases[] = {
      {MegaCart(8), 7, true},
      {MegaCart(8), 8, false},
      {MegaCart(5), 7, true},
      {MegaCart(5), 8, false},
      {MegaCart(8), 0xFFFFFFFF, false},
      {Standard(0x100), 0, true},
      {Standard(0x100), 1, false},
      {{}, 0, true},
      {{}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.size() << " bytes, bank " << c.word);
    ConsoleMachine machine;
    Prepare(machine, c.image, 0xFFC2);
    machine.GetCpu().WriteMemory(0x6000, 0x66);
    const std::vector<uint8_t> before = machine.SaveState();
    std::vector<uint8_t> state = before;
    SetBankWord(state, c.word);
    // The console RAM's first byte, right after the word: taken only with the whole state.
    state[MemoryBody(state) + kBankWord + 4] = 0x99;

    std::string problem;
    EXPECT_EQ(machine.LoadState(state.data(), state.size(), &problem), c.loads);
    if (c.loads) {
      EXPECT_EQ(problem, "");
      const CartridgeBoard* board = machine.GetCartridgeBoard();
      EXPECT_EQ(board != nullptr ? board->GetSelectedBank() : 0u, c.word);
      EXPECT_EQ(machine.GetCpu().ReadMemory(0x6000), 0x99);
    } else {
      EXPECT_EQ(problem, "the memory's state: bank " + std::to_string(c.word) +
                             " is not one of the cartridge's");
      EXPECT_EQ(machine.SaveState(), before);
    }
  }
}

}  // namespace
