// SPDX-License-Identifier: MIT
#include "core/debug/symbols.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// The newline is left out because Lines has already split the text there; a stray '\r' counts as
// space.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the same characters, so nothing is copied and the caller's text must
// outlive it. Text of spaces alone comes back empty, which Meaningful and ResolveAddress test for.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The words are views into `text` and are never empty, so callers may take front() or back() of
// one unchecked. Indexing still needs a size check first, since a blank line gives no words.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsSpace(text[at])) ++at;
    // Trailing spaces leave `at` and `start` both at the end; without this test they would add an
    // empty word.
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

bool SameLetters(std::string_view a, std::string_view b) {
  // The sizes are compared first, so std::equal cannot run past the end of `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char, which a byte above
           // 0x7F may be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps the length, so a text shorter than the prefix simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// 1 to 8 hex digits.
std::optional<uint32_t> ParseHexDigits(std::string_view digits) {
  // Eight digits fill 32 bits exactly, so the shifts below cannot push a digit out.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    // Each digit moves the earlier ones up four bits: "8024" goes 0x8, 0x80, 0x802, 0x8024.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// $8024, 0x8024 or 08024h: the prefixed and suffixed spellings of hex, which are numbers
// whatever else could be spelt so.
std::optional<uint32_t> ParseMarkedHex(std::string_view text) {
  if (StartsWith(text, "$")) return ParseHexDigits(text.substr(1));
  if (StartsWith(text, "0x") || StartsWith(text, "0X")) return ParseHexDigits(text.substr(2));
  // The leading digit is what tells a number from a name: "beach" ends in h but starts with a
  // letter, so it stays a name, while "08024h" gives 0x8024.
  if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H') &&
      std::isdigit(static_cast<unsigned char>(text.front()))) {
    return ParseHexDigits(text.substr(0, text.size() - 1));
  }
  return std::nullopt;
}

// Takes the optional as it comes from a parser, so a failed parse and a value above 0xFFFF both
// end as nullopt and the caller tests once.
std::optional<uint16_t> SixteenBits(std::optional<uint32_t> value) {
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

// The number counts from 1 for the messages of LineProblem; the text is a view into the whole
// file's text, which must stay alive while the lines are used.
struct Line {
  int number;
  std::string_view text;
};

// Blank lines are kept so that the numbers match those of an editor. A final newline adds no extra
// line: after "a\n" nothing remains and the loop ends.
std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({number++, line});
    // Must come before the removal below: npos + 1 wraps to 0, so the last line would be read
    // again without end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Neither blank nor a whole-line comment of any of the formats.
bool Meaningful(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() != ';' && line.front() != '#';
}

// Names the program gave, and the linker's area starts after them (see the header).
class Collected {
 public:
  // Keeps the low 16 bits of the value: 0x18024 is filed at 0x8024. Area starts are held back
  // because SymbolTable::NameAt gives the first name added at an address: with `s__CODE` and
  // `_main` both at 0x8024, `_main` must go in first whatever their order in the file.
  void Add(uint32_t value, std::string_view name) {
    const auto address = static_cast<uint16_t>(value);
    if (StartsWith(name, "s__")) {
      areaStarts.push_back({address, std::string(name)});
    } else {
      table.Add(address, std::string(name));
    }
  }
  // Callable only on an rvalue, as it moves the table and the names out and leaves the object
  // spent.
  SymbolTable Finish() && {
    for (Symbol& symbol : areaStarts) table.Add(symbol.address, std::move(symbol.name));
    return std::move(table);
  }

 private:
  SymbolTable table;
  std::vector<Symbol> areaStarts;
};

// The linker's area lengths and the name of its absolute area, which are no addresses.
bool LinkerSize(std::string_view name) {
  // Taken as an address, a length of 0x0120 would put a false label on whatever lies at 0x0120.
  return StartsWith(name, "l__") || name == ".__.ABS.";
}

// `files` names the format in the plural ("SDCC .noi files").
std::string LineProblem(const Line& line, const char* shape, const char* files) {
  return "line " + std::to_string(line.number) + " is not of the form `" + shape + "` of " + files;
}

// `name: equ $8024` and the other spellings of the header; nullopt if the line is not so.
std::optional<std::pair<std::string_view, uint32_t>> EquLine(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // Exactly three words, so `main : equ $8024` or a comment after the value does not match.
  if (words.size() != 3 || !SameLetters(words[1], "equ")) return std::nullopt;
  std::string_view name = words[0];
  if (name.back() == ':') name.remove_suffix(1);
  const std::optional<uint32_t> value = ParseMarkedHex(words[2]);
  // A lone ":" as the first word has become an empty name by now.
  if (name.empty() || !value) return std::nullopt;
  return std::pair{name, *value};
}

// `8024 name`, `$8024 name` or `0x8024 name`, with any comment cut off.
std::optional<std::pair<std::string_view, uint16_t>> AddressLine(std::string_view line) {
  for (size_t at = 0; at < line.size(); ++at) {
    // Only a '#' that starts a word opens a comment: "8024 loop#1 # entry" keeps the name `loop#1`
    // and loses "# entry".
    if (line[at] == '#' && (at == 0 || IsSpace(line[at - 1]))) {
      line = line.substr(0, at);
      break;
    }
  }
  const std::vector<std::string_view> words = Words(line);
  if (words.size() != 2) return std::nullopt;
  std::optional<uint16_t> address = SixteenBits(ParseMarkedHex(words[0]));
  // Reached with bare digits such as "8024", but a marked value that was too large cannot slip
  // through here: '$', 'x' and 'h' are not hex digits.
  if (!address) address = SixteenBits(ParseHexDigits(words[0]));
  if (!address) return std::nullopt;
  // Name first and address second, as EquLine returns them, though the line has them the other way
  // round.
  return std::pair{words[1], *address};
}

// The header of gasm80's label table.
bool Gasm80TableHeader(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  return words.size() == 2 && words[0] == "LABEL" && words[1] == "VALUE/ADDRESS";
}

// The summary gasm80 ends every listing with ("00000 ERRORS FOUND").
bool Gasm80Summary(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // Any count of errors matches, not only zero.
  return words.size() == 3 && words[1] == "ERRORS" && words[2] == "FOUND" &&
         std::all_of(words[0].begin(), words[0].end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A refused file carries no symbols, only the reason; the names read before the bad line are
// dropped with the parser's table.
SymbolFile Refused(SymbolFileFormat format, std::string problem) {
  SymbolFile file;
  file.format = format;
  file.problem = std::move(problem);
  return file;
}

// The common end of the parsers: a file that was read without trouble but gave no symbol is
// refused too, so a success holds at least one.
SymbolFile Finished(SymbolFileFormat format, SymbolTable table) {
  if (table.Empty()) return Refused(format, "it names no address");
  SymbolFile file;
  file.format = format;
  file.symbols = std::move(table);
  return file;
}

SymbolFile ParseEquList(const std::vector<Line>& lines) {
  constexpr auto kFormat = SymbolFileFormat::kZ80asmLabels;
  SymbolTable table;
  for (const Line& line : lines) {
    if (!Meaningful(line.text)) continue;
    const auto label = EquLine(line.text);
    // One bad line refuses the whole list, rather than leaving a table with silent gaps.
    if (!label) return Refused(kFormat, LineProblem(line, "name: equ $8024", "z80asm label lists"));
    // A name given twice keeps its first address, since SymbolTable::Add turns the second away.
    table.Add(static_cast<uint16_t>(label->second), std::string(label->first));
  }
  return Finished(kFormat, std::move(table));
}

// NoICE commands: DEF for each symbol, LOAD for the image; any other command is skipped.
SymbolFile ParseNoi(const std::vector<Line>& lines) {
  constexpr auto kFormat = SymbolFileFormat::kSdccNoi;
  Collected collected;
  for (const Line& line : lines) {
    const std::vector<std::string_view> words = Words(line.text);
    if (words.empty() || words[0] != "DEF") continue;
    // The word count is tested before words[2] is touched; a DEF with too few or too many words is
    // refused like one with a bad value.
    const std::optional<uint32_t> value =
        words.size() == 3 ? ParseMarkedHex(words[2]) : std::nullopt;
    if (!value) return Refused(kFormat, LineProblem(line, "DEF _main 0x8056", "SDCC .noi files"));
    if (!LinkerSize(words[1])) collected.Add(*value, words[1]);
  }
  return Finished(kFormat, std::move(collected).Finish());
}

// The map's pages: each area's `Value  Global` table, then a rule of dashes, then a value
// and a name a line (and the module that defines it); anything else ends the table.
SymbolFile ParseMap(const std::vector<Line>& lines) {
  constexpr auto kFormat = SymbolFileFormat::kSdccMap;
  Collected collected;
  // True between a table's heading and the first line that does not fit it; lines outside a table
  // are passed over, never refused.
  bool inTable = false;
  for (const Line& line : lines) {
    const std::vector<std::string_view> words = Words(line.text);
    if (words.size() >= 2 && words[0] == "Value" && words[1] == "Global") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // A rule of dashes keeps the table open. A blank line fails this test on purpose and ends the
    // table below.
    if (!words.empty() && std::all_of(line.text.begin(), line.text.end(),
                                      [](char c) { return c == '-' || IsSpace(c); })) {
      continue;
    }
    // The values here are bare hex: "00008056 _main main" gives 0x8056 for `_main`, and the third
    // word, the module, is ignored.
    const std::optional<uint32_t> value =
        words.size() == 2 || words.size() == 3 ? ParseHexDigits(words[0]) : std::nullopt;
    if (!value) {
      inTable = false;
      continue;
    }
    if (!LinkerSize(words[1])) collected.Add(*value, words[1]);
  }
  return Finished(kFormat, std::move(collected).Finish());
}

// The listing's lines are the program; only the label table after them names addresses.
SymbolFile ParseGasm80(const std::vector<Line>& lines) {
  constexpr auto kFormat = SymbolFileFormat::kGasm80Listing;
  SymbolTable table;
  auto line = std::find_if(lines.begin(), lines.end(),
                           [](const Line& each) { return Gasm80TableHeader(each.text); });
  // Reached when the closing summary alone marked the text as a listing.
  if (line == lines.end()) return Refused(kFormat, "its label table is missing");
  // Starts after the heading and runs to the end of the text; unlike in the map, a line that does
  // not fit refuses the file.
  for (++line; line != lines.end(); ++line) {
    const std::vector<std::string_view> words = Words(line->text);
    if (words.empty()) continue;
    const std::optional<uint32_t> value =
        words.size() == 2 ? ParseHexDigits(words[1]) : std::nullopt;
    if (!value) return Refused(kFormat, LineProblem(*line, "NAME 8024", "gasm80 label tables"));
    table.Add(static_cast<uint16_t>(*value), std::string(words[0]));
  }
  return Finished(kFormat, std::move(table));
}

SymbolFile ParseAddressList(const std::vector<Line>& lines) {
  constexpr auto kFormat = SymbolFileFormat::kAddressList;
  SymbolTable table;
  for (const Line& line : lines) {
    if (!Meaningful(line.text)) continue;
    const auto entry = AddressLine(line.text);
    if (!entry) return Refused(kFormat, LineProblem(line, "$8024 name", "ADDRESS NAME lists"));
    table.Add(entry->second, std::string(entry->first));
  }
  return Finished(kFormat, std::move(table));
}

}  // namespace

// Names are unique, the first one winning, while an address may have several. Both indexes hold
// positions in `symbols`, not pointers, so they survive its growth; the position is taken before
// the push, and the name is moved only once `byName` has its copy.
bool SymbolTable::Add(uint16_t address, std::string name) {
  if (name.empty() || byName.count(name) != 0) return false;
  byName.emplace(name, symbols.size());
  byAddress[address].push_back(symbols.size());
  symbols.push_back({address, std::move(name)});
  return true;
}

// The first name added at the address, or null. The pointer goes into `symbols`, so a later Add
// may invalidate it.
const std::string* SymbolTable::NameAt(uint16_t address) const {
  const auto found = byAddress.find(address);
  if (found == byAddress.end()) return nullptr;
  return &symbols[found->second.front()].name;
}

std::vector<std::string> SymbolTable::NamesAt(uint16_t address) const {
  std::vector<std::string> names;
  const auto found = byAddress.find(address);
  if (found == byAddress.end()) return names;
  for (const size_t index : found->second) names.push_back(symbols[index].name);
  return names;
}

// An exact match wins at once. Otherwise letter case is ignored, provided a single symbol fits:
// with `Main` and `MAIN` in the table, "main" finds nothing, even if both have one address.
std::optional<uint16_t> SymbolTable::Find(std::string_view name) const {
  const auto exact = byName.find(std::string(name));
  if (exact != byName.end()) return symbols[exact->second].address;
  std::optional<uint16_t> found;
  for (const Symbol& symbol : symbols) {
    if (!SameLetters(symbol.name, name)) continue;
    if (found) return std::nullopt;  // more than one: the case decides, and it was not given
    found = symbol.address;
  }
  return found;
}

std::optional<uint16_t> SymbolTable::ResolveAddress(std::string_view text) const {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  // name+offset: the last sign past the first character splits them (no format here allows
  // a sign in a name).
  const size_t sign = text.find_last_of("+-");
  if (sign != std::string_view::npos && sign > 0) {
    // What stands before the last sign may itself be a sum, so the signs work from left to right:
    // "main+4-2" resolves "main+4" first, then takes off 2.
    const std::optional<uint16_t> base = ResolveAddress(text.substr(0, sign));
    std::string_view offsetText = Trim(text.substr(sign + 1));
    std::optional<uint16_t> offset = SixteenBits(ParseMarkedHex(offsetText));
    // An unmarked offset is hex as well: with `main` at 0x8024, "main+10" is 0x8034.
    if (!offset) offset = SixteenBits(ParseHexDigits(offsetText));
    if (!base || !offset) return std::nullopt;
    // The result wraps at 16 bits: "$0000-1" is 0xFFFF.
    return static_cast<uint16_t>(text[sign] == '+' ? *base + *offset : *base - *offset);
  }
  // A prefixed number is never looked up as a name, and if it is malformed or too large there is
  // no second try.
  if (text.front() == '$' || StartsWith(text, "0x") || StartsWith(text, "0X")) {
    return SixteenBits(ParseMarkedHex(text));
  }
  // Names come before the spellings that could also be names: with a label `beef` in the table,
  // "beef" is that label's address, and without one it is 0xBEEF.
  if (const std::optional<uint16_t> named = Find(text)) return named;
  if (const std::optional<uint16_t> suffixed = SixteenBits(ParseMarkedHex(text))) {
    return suffixed;
  }
  return SixteenBits(ParseHexDigits(text));
}

const char* SymbolFileFormatName(SymbolFileFormat format) {
  switch (format) {
    case SymbolFileFormat::kZ80asmLabels: return "z80asm label list";
    case SymbolFileFormat::kSdccNoi: return "SDCC .noi file";
    case SymbolFileFormat::kSdccMap: return "SDCC .map file";
    case SymbolFileFormat::kGasm80Listing: return "gasm80 listing";
    case SymbolFileFormat::kAddressList: return "list of ADDRESS NAME lines";
  }
  // For a value outside the enumerators; the switch has no default.
  return "symbol file";
}

// Picks the parser from the content alone. The parser gets all the lines, not just those from the
// first meaningful one, so its line numbers hold. Where no format is recognised, the result is
// marked as an address list and the problem text tells the rest.
SymbolFile ParseSymbolFile(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return Refused(SymbolFileFormat::kAddressList, "it is not text (it holds a NUL byte)");
  }
  const std::vector<Line> lines = Lines(text);
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const Line& line) { return Meaningful(line.text); });
  if (first == lines.end()) return Refused(SymbolFileFormat::kAddressList, "it is empty");
  if (StartsWith(Trim(first->text), "ASxxxx Linker")) return ParseMap(lines);
  // Every line is searched, because a listing opens with lines of the program, and its first one
  // could pass for another format below.
  if (std::any_of(lines.begin(), lines.end(), [](const Line& line) {
        return Gasm80TableHeader(line.text) || Gasm80Summary(line.text);
      })) {
    return ParseGasm80(lines);
  }
  const std::vector<std::string_view> words = Words(first->text);
  // words[0] exists, since the first meaningful line is not blank.
  if (words[0] == "DEF") return ParseNoi(lines);
  if (EquLine(first->text)) return ParseEquList(lines);
  if (AddressLine(first->text)) return ParseAddressList(lines);
  return Refused(SymbolFileFormat::kAddressList,
                 "it is none of the symbol files read here (a z80asm label list, an SDCC "
                 ".noi or .map file, a gasm80 listing, or ADDRESS NAME lines)");
}
