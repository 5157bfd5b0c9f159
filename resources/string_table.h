// The system's user-visible texts, by number.
#pragma once

#include <string>

namespace StringTable {

// Message numbers, named once so callers read without the table beside them.
inline constexpr int kMsgBadCartridge = 25;  // "%s is not a valid ColecoVision cartridge ..."
inline constexpr int kMsgNoBootRom = 29;     // "Unable to locate and open ... (COLECO.ROM)..."

// The text with the given number; empty when there is none.
std::string Get(int id);
// The text with its single "%s" replaced by `argument`.
std::string Format(int id, const std::string& argument);

}  // namespace StringTable
