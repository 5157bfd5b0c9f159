// The system's user-visible texts, by number.
#pragma once

#include <string>

namespace StringTable {

// The text with the given number; empty when there is none.
std::string Get(int id);
// The text with its single "%s" replaced by `argument`.
std::string Format(int id, const std::string& argument);

}  // namespace StringTable
