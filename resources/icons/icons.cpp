// SPDX-License-Identifier: MIT
#include "resources/icons/icons.h"

#include "icon_data.inc"

namespace {

std::string_view View(const unsigned char* bytes, size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view IconPng(int id) {
  switch (id) {
    case kProgramIcon: return View(kProgramPng, sizeof kProgramPng);
    case kCartridgeIcon: return View(kCartridgePng, sizeof kCartridgePng);
    default: return {};
  }
}
