# SPDX-License-Identifier: MIT
# The Makefile builds the core without the assembler, from a copy of the open boot ROM's
# array checked in beside it: it must be the text this build made from the boot ROM it
# assembled (cmake -DBUILT=... -DCHECKED_IN=... -P open_boot_rom_image.cmake).
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${CHECKED_IN}
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${CHECKED_IN} is not the open boot ROM this build assembled "
                      "(${BUILT}): resources/bios has changed since it was written. Write it "
                      "again with `cmake --build <build directory> --target "
                      "zw_update_open_boot_rom` and commit it.")
endif()
