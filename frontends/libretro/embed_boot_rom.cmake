# Writes the bytes of INPUT into OUTPUT as the C++ array the core builds in:
#   cmake -DINPUT=COLECO.ROM -DOUTPUT=open_boot_rom.cpp -P embed_boot_rom.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," array "${bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " array "${array}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by embed_boot_rom.cmake; do not edit.
#include \"frontends/libretro/open_boot_rom.h\"

const uint8_t kOpenBootRom[] = {
    ${array}
};
const uint32_t kOpenBootRomLength = ${length};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
