// SPDX-License-Identifier: MIT
#include "core/cartridge/cartridge_boards.h"

#include <array>
#include <utility>

#include "core/bus/image_data.h"
#include "core/cartridge/activision_board.h"
#include "core/cartridge/megacart_board.h"
#include "core/cartridge/standard_board.h"

namespace {

template <class Board>
constexpr CartridgeBoardKind Kind() {
  constexpr bool byNameOnly = [] {
    if constexpr (requires { Board::kByNameOnly; }) return Board::kByNameOnly;
    return false;
  }();
  return {Board::kName,    Board::kMinLength, Board::kMaxLength,
          &Board::Refusal, &Board::Make,      byNameOnly};
}

// One line a board. Rules are tried in this order: put a board whose rule is narrower
// before one that would also take its images.
constexpr std::array kKinds = {
    Kind<StandardBoard>(),
    Kind<MegaCartBoard>(),
    Kind<ActivisionKind<EepromChoice::ByHost>>(),
    Kind<ActivisionKind<EepromChoice::C24C02>>(),
    Kind<ActivisionKind<EepromChoice::C24C256>>(),
    Kind<ActivisionKind<EepromChoice::None>>(),
};

constexpr uint32_t LongestImage() {
  uint32_t longest = 0;
  for (const CartridgeBoardKind& kind : kKinds) {
    if (kind.maxLength > longest) longest = kind.maxLength;
  }
  return longest;
}
static_assert(LongestImage() == kMaxCartridgeImageLength);

bool Covers(const CartridgeBoardKind& kind, uint32_t length) {
  return length >= kind.minLength && length <= kind.maxLength;
}

CartridgeBoardChoice Build(const CartridgeBoardKind& kind, const uint8_t* data, uint32_t length) {
  CartridgeBoardChoice choice;
  choice.board = kind.make(data, length);
  if (!choice.board) choice.problem = "there is not enough memory for it";
  return choice;
}

}  // namespace

std::span<const CartridgeBoardKind> CartridgeBoardKinds() {
  return kKinds;
}

CartridgeBoardChoice MakeCartridgeBoard(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0) return {nullptr, "the image is empty"};
  std::string first;
  bool covered = false;
  for (const CartridgeBoardKind& kind : kKinds) {
    if (kind.byNameOnly || !Covers(kind, length)) continue;
    std::string problem = kind.refusal(data, length);
    if (problem.empty()) return Build(kind, data, length);
    if (!covered) first = std::move(problem);
    covered = true;
  }
  if (covered) return {nullptr, std::move(first)};
  if (length > kMaxCartridgeImageLength) {
    return {nullptr, TooLongClause(length, kMaxCartridgeImageLength)};
  }
  return {nullptr, "it is " + std::to_string(length) + " bytes long, a length no board takes"};
}

CartridgeBoardChoice MakeCartridgeBoard(const uint8_t* data, uint32_t length,
                                        std::string_view name) {
  for (const CartridgeBoardKind& kind : kKinds) {
    if (name != kind.name) continue;
    if (data == nullptr || length == 0) return {nullptr, "the image is empty"};
    if (length > kind.maxLength) return {nullptr, TooLongClause(length, kind.maxLength)};
    if (length < kind.minLength) {
      return {nullptr, "it is " + std::to_string(length) + " bytes long, less than the " +
                           std::to_string(kind.minLength) + " a " + kind.name +
                           " image has at least"};
    }
    std::string problem = kind.refusal(data, length);
    if (!problem.empty()) return {nullptr, problem};
    return Build(kind, data, length);
  }
  std::string names;
  for (const CartridgeBoardKind& kind : kKinds) {
    names += std::string(names.empty() ? "" : ", ") + kind.name;
  }
  return {nullptr,
          "there is no cartridge board called \"" + std::string(name) + "\" (only " + names + ")"};
}
