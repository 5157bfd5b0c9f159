# SPDX-License-Identifier: MIT
# The core as a libretro build recipe makes it: `make` in frontends/libretro of a clean copy
# of the tree, with a PATH that has only make, the C++ compiler (and the assembler and linker
# it runs) and the shell's sed, mkdir and uname, so that neither CMake nor z80asm can be
# used; libretro.h from the system. The core must link only the C and C++ run-time
# libraries and export only the retro_* entry points; a wrong platform or a libretro.h that
# is not there must stop make with the reason.
# (cmake -DSOURCE_DIR=... -DCXX=... -P makefile_build.cmake)
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND mktemp -d /tmp/zw-libretro-make-XXXXXX OUTPUT_VARIABLE root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(tree ${root}/tree)
set(tools ${root}/tools)
file(MAKE_DIRECTORY ${tree} ${tools})
set(problems "")

# The tree as a checkout has it: no build directory, nothing a make left behind.
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^(build|\\.git)$")
    file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${tree}
         PATTERN "frontends/libretro/obj" EXCLUDE
         PATTERN "zantorwin_libretro.so" EXCLUDE
         PATTERN "zantorwin_libretro.info" EXCLUDE)
  endif()
endforeach()

foreach(tool make ${CXX} as ld sed mkdir uname)
  find_program(found_${tool} ${tool} NO_CACHE)
  if(NOT found_${tool})
    list(APPEND problems "${tool} not found")
  else()
    file(CREATE_LINK ${found_${tool}} ${tools}/${tool} SYMBOLIC)
  endif()
endforeach()
set(make env PATH=${tools} make -C ${tree}/frontends/libretro CXX=${CXX})

if(NOT problems)
  execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${make} -j ${jobs} OUTPUT_VARIABLE built ERROR_VARIABLE built
                  RESULT_VARIABLE failed)
  set(core ${tree}/frontends/libretro/zantorwin_libretro.so)
  if(failed OR NOT EXISTS ${core})
    list(APPEND problems "make did not build the core:\n${built}")
  endif()
endif()

if(NOT problems)
  execute_process(COMMAND ldd ${core} OUTPUT_VARIABLE needed ERROR_VARIABLE needed)
  string(REGEX MATCHALL "[^\n]+" lines "${needed}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE " .*" "" path "${line}")
    get_filename_component(name "${path}" NAME)
    if(NOT name MATCHES "^(linux-vdso|libstdc\\+\\+|libm|libgcc_s|libc|ld-linux[-a-z0-9_]*)\\.so"
       OR line MATCHES "not found")
      list(APPEND problems "the core needs ${line}")
    endif()
  endforeach()
  execute_process(COMMAND nm -D --defined-only ${core} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE failed)
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  list(LENGTH lines count)
  if(failed OR count LESS 25)
    list(APPEND problems "nm did not list the core's entry points:\n${symbols}")
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES " retro_[a-z_]+$")
      list(APPEND problems "the core exports more than the entry points: ${line}")
    endif()
  endforeach()
  file(READ ${tree}/frontends/libretro/zantorwin_libretro.info info)
  if(NOT info MATCHES "display_version = \"${VERSION}\"")
    list(APPEND problems "the core's description does not carry version ${VERSION}")
  endif()

  foreach(refused "platform=unknown|platform=unknown is not one this Makefile builds for"
                  "LIBRETRO_INCLUDE=${root}|libretro.h not found in \"${root}\"")
    string(REPLACE "|" ";" refused "${refused}")
    list(GET refused 0 argument)
    list(GET refused 1 reason)
    execute_process(COMMAND ${make} ${argument} OUTPUT_VARIABLE said ERROR_VARIABLE said
                    RESULT_VARIABLE failed)
    string(FIND "${said}" "${reason}" at)
    if(NOT failed OR at EQUAL -1)
      list(APPEND problems "make ${argument} did not stop with \"${reason}\":\n${said}")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE ${root})
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "The Makefile's core needs only:\n${needed}")
