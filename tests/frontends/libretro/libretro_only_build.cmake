# SPDX-License-Identifier: MIT
# The libretro core from a configuration that finds none of the other programs' packages
# (cmake -DSOURCE_DIR=... -DGENERATOR=... -DMAKE_PROGRAM=... -DC_COMPILER=... -DCXX_COMPILER=...
# -P libretro_only_build.cmake): it configures, says which programs it leaves out and why,
# builds the core, and the core needs nothing at run time beyond the C and C++ run-time
# libraries. The build goes into a temporary directory, removed afterwards.
cmake_minimum_required(VERSION 3.25)

set(flags
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON)
set(expected_lines
  "zantorwin (the desktop program) left out: Qt6, SDL2 not found"
  "zantorwin-headless (the headless runner) left out: CLI11, nlohmann_json not found"
  "The tests left out: they need every program"
  "The benchmarks left out: they need every program")
# Each line of ldd's output names one of these (linux-vdso, libstdc++, libm, libgcc_s, libc,
# the dynamic loader), by the file's name without its directory.
set(run_time_library
    "^(linux-vdso|libstdc\\+\\+|libm|libgcc_s|libc|ld-linux[-a-z0-9_]*)\\.so(\\.[0-9]+)*$")

execute_process(COMMAND mktemp -d /tmp/zw-libretro-only-XXXXXX OUTPUT_VARIABLE build
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(problems "")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
          -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER}
          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${flags}
  OUTPUT_VARIABLE configured ERROR_VARIABLE configured RESULT_VARIABLE failed)
if(failed)
  list(APPEND problems "the configuration failed:\n${configured}")
else()
  foreach(line IN LISTS expected_lines)
    string(FIND "${configured}" "-- ${line}" at)
    if(at EQUAL -1)
      list(APPEND problems "the configuration does not say \"${line}\"")
    endif()
  endforeach()
  if(configured MATCHES "zantorwin_libretro[^\n]* left out")
    list(APPEND problems "the configuration leaves the libretro core out")
  endif()
  if(problems)
    list(APPEND problems "its output:\n${configured}")
  endif()
endif()

if(NOT problems)
  execute_process(COMMAND nproc OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT jobs)
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target zantorwin_libretro -j ${jobs}
                  OUTPUT_VARIABLE built ERROR_VARIABLE built RESULT_VARIABLE failed)
  set(core ${build}/libretro/zantorwin_libretro.so)
  if(failed OR NOT EXISTS ${core})
    list(APPEND problems "the core did not build:\n${built}")
  endif()
endif()

if(NOT problems)
  execute_process(COMMAND ldd ${core} OUTPUT_VARIABLE needed ERROR_VARIABLE needed
                  RESULT_VARIABLE failed)
  string(REGEX MATCHALL "[^\n]+" lines "${needed}")
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE " .*" "" path "${line}")
    get_filename_component(name "${path}" NAME)
    list(APPEND names ${name})
    if(NOT name MATCHES "${run_time_library}" OR line MATCHES "not found")
      list(APPEND problems "the core needs ${line}")
    endif()
  endforeach()
  if(failed OR NOT "libc.so.6" IN_LIST names OR NOT "libstdc++.so.6" IN_LIST names)
    list(APPEND problems "ldd did not list the core's libraries:\n${needed}")
  endif()
endif()

file(REMOVE_RECURSE ${build})
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "The libretro-only build's core needs only:\n${needed}")
