# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The include rule, checked over the whole tree (cmake -DSOURCE_DIR=... -P layers.cmake):
# each layer includes only itself and the layers below it, the core's angle-bracket
# includes are the C++ standard library's, and nothing outside tests/ includes a test
# header. The include roots already make most wrong includes fail to compile; this also
# catches what a build never compiles (a header no target includes yet) and the system
# headers, which every target can reach.

# Folder -> the include prefixes its files may use.
set(allowed_core "core/")
set(allowed_resources "resources/")
set(allowed_host "host/;core/;resources/")
set(allowed_desktop "frontends/desktop/;host/;core/;resources/")
set(allowed_headless "frontends/headless/;host/;core/;resources/")
set(allowed_libretro "frontends/libretro/;host/;core/;resources/")
set(allowed_tools "tools/;core/")
set(allowed_bench "bench/;frontends/;host/;core/;resources/;tools/")

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar
  cwchar cwctype deque exception execution filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
  locale map memory memory_resource mutex new numbers numeric optional ostream queue random
  ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream
  stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)

set(problems "")
function(check_folder folder allowed)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.inc)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(path ${CMAKE_MATCH_1})
        # A generated file beside the target (icon_data.inc) has no folder.
        if(NOT path MATCHES "/")
          continue()
        endif()
        set(ok FALSE)
        foreach(prefix IN LISTS allowed)
          string(FIND "${path}" "${prefix}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        endforeach()
        if(NOT ok)
          list(APPEND problems "${name}: includes ${path}")
        endif()
      elseif(folder STREQUAL "core" AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header ${CMAKE_MATCH_1})
        if(NOT header IN_LIST standard_headers)
          list(APPEND problems "${name}: includes <${header}>, not the standard library")
        endif()
      endif()
    endforeach()
  endforeach()
  set(problems ${problems} PARENT_SCOPE)
endfunction()

check_folder(core "${allowed_core}")
check_folder(resources "${allowed_resources}")
check_folder(host "${allowed_host}")
check_folder(frontends/desktop "${allowed_desktop}")
check_folder(frontends/headless "${allowed_headless}")
check_folder(frontends/libretro "${allowed_libretro}")
check_folder(tools "${allowed_tools}")
check_folder(bench "${allowed_bench}")

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "Every include runs downward")
