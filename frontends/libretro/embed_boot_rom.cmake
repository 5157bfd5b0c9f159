# SPDX-License-Identifier: MIT
# Writes the bytes of INPUT (the assembled open boot ROM) into OUTPUT as the C++ array the
# core builds in:
#   cmake -DINPUT=COLECO.ROM -DOUTPUT=open_boot_rom.cpp -P embed_boot_rom.cmake
# The text depends on the bytes alone, so that the copy checked in for the Makefile
# (open_boot_rom_image.cpp) can be compared with what a build makes.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," array "${bytes}")
# Sixteen bytes a line (CMake's expressions have no counted repetition).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " array "${array}")
string(REGEX REPLACE "\n    $" "" array "${array}")
file(WRITE "${OUTPUT}.tmp"
"// SPDX-License-Identifier: MIT
// The open boot ROM (resources/bios) as the libretro core builds it in, written by
// embed_boot_rom.cmake from the assembled image; do not edit. The CMake build makes its
// own; this text is also checked in as open_boot_rom_image.cpp for the Makefile, which
// builds without the assembler, and a test keeps that copy the same (the target
// zw_update_open_boot_rom writes it again).
#include \"frontends/libretro/open_boot_rom.h\"

// clang-format off
const uint8_t kOpenBootRom[] = {
    ${array}
};
// clang-format on
const uint32_t kOpenBootRomLength = ${length};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
