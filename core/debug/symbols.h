// SPDX-License-Identifier: MIT
// Names for addresses, read from the label files the homebrew tool chains write, for the
// disassembly and for addresses typed in the debugger and the runner.
//
// The formats, each recognised from its content:
// - z80asm's label list (-L): `name:<tab>equ $8024`, one a line. The same shape without the
//   colon, or with 0x8024 or 08024h, is read too (other assemblers' EQU lists).
// - SDCC's NoICE file (.noi): `DEF _main 0x8056` lines, and its linker map (.map): the
//   `Value  Global` tables. C names carry SDCC's leading underscore. The linker's area
//   lengths (l__CODE, ...) are left out, being sizes; its area starts (s__CODE, ...) come
//   after the program's own names, so that an address shows the program's name.
// - gasm80's listing (-l), as CVBasic programs are built: the `LABEL  VALUE/ADDRESS` table
//   at its end, EQU constants and local labels (CLS.1) included.
// - A plain list: `ADDRESS NAME` a line, the address in hex with or without `$` or `0x`;
//   `#` starts a comment.
// Values wider than 16 bits (SDCC's banked code) keep their low 16 bits, the address the
// CPU runs them at; names of several banks may then share an address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Symbol {
  uint16_t address = 0;
  std::string name;
};

// Its const members may run on several threads at once; Add only while nothing else runs.
class SymbolTable {
 public:
  // Adds a name, as written. An address may have several; a name has one address, the one
  // it was first added with (false, and nothing added, for a name already there).
  bool Add(uint16_t address, std::string name);

  // The first name added for the address, or null.
  const std::string* NameAt(uint16_t address) const;
  // Every name of the address, in the order added.
  std::vector<std::string> NamesAt(uint16_t address) const;
  // The address of a name: written exactly so, or else in another case when only one name
  // matches so (gasm80 writes its names in capitals, whatever the source had).
  std::optional<uint16_t> Find(std::string_view name) const;
  // An address as a person types it: $8024, 0x8024, 8024h, a name, a bare hex number when
  // no name is spelt so, each optionally followed by +offset or -offset (hex, the same
  // forms); wraps at 64 KB. Nullopt for anything else.
  std::optional<uint16_t> ResolveAddress(std::string_view text) const;

  const std::vector<Symbol>& All() const { return symbols; }
  bool Empty() const { return symbols.empty(); }

 private:
  std::vector<Symbol> symbols;
  std::unordered_map<uint16_t, std::vector<size_t>> byAddress;
  std::unordered_map<std::string, size_t> byName;
};

enum class SymbolFileFormat : uint8_t {
  kZ80asmLabels,
  kSdccNoi,
  kSdccMap,
  kGasm80Listing,
  kAddressList,
};

// "z80asm label list", "SDCC .noi file", ...
const char* SymbolFileFormatName(SymbolFileFormat format);

struct SymbolFile {
  SymbolTable symbols;
  // The format it was read as; for a text refused before one was recognised, kAddressList.
  SymbolFileFormat format = SymbolFileFormat::kAddressList;
  // Why the text gave no table, as a clause ("line 4 is not ..."); empty on success.
  std::string problem;
};

// Reads the text of a symbol file in any of the formats. A text that is none of them, has
// a line its format does not allow, or names nothing, is refused with the reason.
SymbolFile ParseSymbolFile(std::string_view text);
