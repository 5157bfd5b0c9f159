// SPDX-License-Identifier: MIT
#include "host/files/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr char kBootRomName[] = "COLECO.ROM";

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// A base directory variable that is unset, empty or relative is ignored.
std::string XdgDirectory(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + fallback;
}

std::string InDirectory(const std::string& directory, const char* name) {
  if (directory.empty()) return std::string("./") + name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

std::string ProcessExecutablePath() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<size_t>(length));
}

std::string ExecutableDirectory() {
  const std::string path = ProcessExecutablePath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string XdgConfigHome() {
  return XdgDirectory("XDG_CONFIG_HOME", "/.config");
}

std::string XdgDataHome() {
  return XdgDirectory("XDG_DATA_HOME", "/.local/share");
}

std::vector<std::string> BootRomCandidates(const std::string& executableDirectory) {
  std::vector<std::string> candidates;
  const std::string data = XdgDataHome();
  if (!data.empty()) candidates.push_back(data + "/zantorwin/" + kBootRomName);
  candidates.push_back(InDirectory(executableDirectory, kBootRomName));
  return candidates;
}
