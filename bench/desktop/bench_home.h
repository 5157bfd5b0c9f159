// SPDX-License-Identifier: MIT
// The desktop benchmarks' user: a home of their own under the temporary directory, with the
// program's folders made and the first start's question answered, so that nothing waits
// for a user and the user's own settings stay untouched. Sets QT_QPA_PLATFORM (offscreen)
// and SDL_AUDIODRIVER (dummy) unless the caller has.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The home's path, to be removed at the end; empty when it cannot be made.
inline std::string MakeBenchHome() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string home = (std::filesystem::temp_directory_path() / "zw-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) return {};
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  std::filesystem::create_directories(home + "/.config/zantorwin");
  std::FILE* description = std::fopen((home + "/.config/zantorwin/description").c_str(), "w");
  if (description == nullptr) return {};
  std::fclose(description);
  return home;
}
