#include "resources/string_table.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, const char*>, 2> kStrings = {{
    {25, "%s is not a valid ColecoVision cartridge ROM image."},
    {29,
     "Unable to locate and open the ColecoVision OS ROM image (COLECO.ROM).\n"
     "Please consult the ZantorWin.txt file for more information."},
}};

}  // namespace

namespace StringTable {

std::string Get(int id) {
  for (const auto& [number, text] : kStrings) {
    if (number == id) return text;
  }
  return {};
}

std::string Format(int id, const std::string& argument) {
  std::string text = Get(id);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace StringTable
