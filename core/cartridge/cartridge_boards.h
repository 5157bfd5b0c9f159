// SPDX-License-Identifier: MIT
// The cartridge boards the console takes and the choice of one for an image, in one place:
// a table of the kinds (cartridge_boards.cpp), one line a board, in the order their rules
// are tried.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/cartridge/cartridge_board.h"

struct CartridgeBoardKind {
  const char* name;
  // The image lengths the board's rule looks at; an image outside them is not its kind.
  uint32_t minLength;
  uint32_t maxLength;
  // Why an image of those lengths is not for the board, as a clause; empty when it is.
  std::string (*refusal)(const uint8_t* data, uint32_t length);
  // The board for an image the rule takes; null without the memory for it.
  std::unique_ptr<CartridgeBoard> (*make)(const uint8_t* data, uint32_t length);
  // Taken only by name (another EEPROM of a board the rules choose by its default).
  bool byNameOnly = false;
};

// The longest image any board takes (the table checks it).
inline constexpr uint32_t kMaxCartridgeImageLength = 0x100000;

struct CartridgeBoardChoice {
  std::unique_ptr<CartridgeBoard> board;
  // Why there is no board, as a clause ("the image is empty"); empty with a board.
  std::string problem;
};

// The kinds in the order their rules are tried.
std::span<const CartridgeBoardKind> CartridgeBoardKinds();

// The board of the first kind, in the table's order, whose rule takes the image (kinds
// taken by name only left out). When none does, the clause of the first kind whose lengths
// the image has; for an image no kind's lengths cover, why (empty, too long).
CartridgeBoardChoice MakeCartridgeBoard(const uint8_t* data, uint32_t length);
// The board named `name` (as GetName gives it), or why it cannot take the image.
CartridgeBoardChoice MakeCartridgeBoard(const uint8_t* data, uint32_t length,
                                        std::string_view name);
