// SPDX-License-Identifier: MIT
#include "host/files/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "host/files/image_file.h"

namespace {

// Works out where the user's files are: the config, data and pictures directories, and the places
// to look for the boot ROM. HomeDirectory supplies the base for the defaults, and an empty string
// means that no directory was found, which callers turn into a fallback or pass on. Results are
// not cached, so a changed environment shows at the next call.
constexpr char kBootRomName[] = "COLECO.ROM";
// The file is a few lines; a larger one is not read.
constexpr uint32_t kMaxUserDirsBytes = 64u << 10;

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit; 16384 bytes then serve.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with found null, so both are tested. pw_dir points into buffer
  // and is copied into the returned string before buffer goes.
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
  // readlink writes no terminating zero, so the length marks the end.
  return std::string(path, static_cast<size_t>(length));
}

std::string ExecutableDirectory() {
  const std::string path = ProcessExecutablePath();
  const size_t slash = path.rfind('/');
  // The slash is kept: "/opt/app/run" gives "/opt/app/", to which InDirectory adds no second one.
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
  // The user's own copy is listed ahead of the one beside the program.
  if (!data.empty()) candidates.push_back(data + "/zantorwin/" + kBootRomName);
  candidates.push_back(InDirectory(executableDirectory, kBootRomName));
  return candidates;
}

std::string UserDirsValue(const std::string& text, const std::string& name,
                          const std::string& home) {
  std::string found;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The name must be followed directly by =" so that a longer name beginning the same way, or a
    // comment line, does not match.
    if (!line.starts_with(name) || line.substr(name.size()).find("=\"") != 0) continue;
    line.remove_prefix(name.size() + 2);
    std::string value;
    // $HOME must be the whole word: "$HOMEWORK/x" fails here and is then skipped as not absolute.
    if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
      if (home.empty()) continue;
      value = home;
      line.remove_prefix(5);
    } else if (!line.starts_with("/")) {
      continue;  // relative paths are not allowed
    }
    bool closed = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      // A backslash makes the next character literal, so an escaped quote does not end the value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    // The last assignment wins, as when the shell reads the file.
    if (closed) found = value;
  }
  return found;
}

std::string XdgPicturesDirectory() {
  const std::string home = HomeDirectory();
  const std::string config = XdgConfigHome();
  if (!config.empty()) {
    const ImageData file = ReadTextFile(config + "/user-dirs.dirs", kMaxUserDirsBytes);
    if (file.data) {
      const std::string text(reinterpret_cast<const char*>(file.data.get()), file.length);
      std::string value = UserDirsValue(text, "XDG_PICTURES_DIR", home);
      while (value.size() > 1 && value.back() == '/') value.pop_back();
      // Without a usable entry the default below applies, as it does when the file cannot be read.
      if (!value.empty() && value[0] == '/') return value;
    }
  }
  return home.empty() ? std::string() : home + "/Pictures";
}
