// SPDX-License-Identifier: MIT
#include "frontends/libretro/cheat_list.h"

#include <cctype>
#include <cstdio>

#include "core/z80/z80_cpu.h"

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `digits` hex digits at most, at least one; false for anything else.
bool ParseHex(const std::string& text, size_t digits, uint32_t& value) {
  if (text.empty() || text.size() > digits) return false;
  value = 0;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

}  // namespace

bool CheatList::Parse(const std::string& code, std::vector<Poke>& pokes, std::string& problem) {
  if (Trimmed(code).empty()) {
    problem = "it has no code";
    return false;
  }
  size_t start = 0;
  while (start <= code.size()) {
    const size_t plus = code.find('+', start);
    const std::string part =
        Trimmed(code.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    const size_t colon = part.find(':');
    uint32_t address = 0;
    uint32_t value = 0;
    if (colon == std::string::npos || !ParseHex(Trimmed(part.substr(0, colon)), 4, address) ||
        !ParseHex(Trimmed(part.substr(colon + 1)), 2, value)) {
      problem = "\"" + part + "\" is not ADDRESS:VALUE in hexadecimal (such as 7000:FF)";
      return false;
    }
    if (address >= kFirstRomAddress) {
      char text[96];
      std::snprintf(text, sizeof(text),
                    "its address %04X is the cartridge's: RAM cheats take 0000-7FFF", address);
      problem = text;
      return false;
    }
    pokes.push_back({static_cast<uint16_t>(address), static_cast<uint8_t>(value)});
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return true;
}

bool CheatList::Set(unsigned index, bool enabled, const char* code, std::string& problem) {
  cheats.erase(index);
  if (!enabled) return true;
  std::vector<Poke> pokes;
  if (!Parse(code != nullptr ? code : "", pokes, problem)) return false;
  cheats[index] = std::move(pokes);
  return true;
}

void CheatList::Apply(Z80Cpu& cpu) const {
  for (const auto& [index, pokes] : cheats) {
    for (const Poke& poke : pokes) cpu.WriteMemory(poke.address, poke.value);
  }
}
