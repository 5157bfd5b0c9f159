// SPDX-License-Identifier: MIT
// The program's two icons as PNG files: 32 x 32, 16 colours, transparent outside the motif.
#pragma once

#include <string_view>

inline constexpr int kProgramIcon = 109;    // the window, the about box, the desktop entry
inline constexpr int kCartridgeIcon = 110;  // the cartridge file type

// The PNG bytes of icon `id`; empty for any other number.
std::string_view IconPng(int id);
