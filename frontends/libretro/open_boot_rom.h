// SPDX-License-Identifier: MIT
// The project's open boot ROM (resources/bios), built into the core at build time.
#pragma once

#include <cstdint>

extern const uint8_t kOpenBootRom[];
extern const uint32_t kOpenBootRomLength;
