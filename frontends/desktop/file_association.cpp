// SPDX-License-Identifier: MIT
#include "frontends/desktop/file_association.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "frontends/desktop/dialogs/message_boxes.h"
#include "frontends/desktop/settings_file.h"
#include "resources/icons/icons.h"
#include "resources/string_table.h"

extern char** environ;

namespace {

// A user's mimeapps.list larger than this is left alone rather than rewritten from part.
constexpr size_t kMaxListBytes = size_t{1} << 20;
// How long a database refresh may take before it is stopped.
constexpr auto kRefreshTimeout = std::chrono::seconds(5);

// The verb without its menu mnemonic marker: a desktop entry has no mnemonics.
std::string VerbText() {
  std::string verb;
  for (char c : StringTable::Get(StringTable::kOpenVerb)) {
    if (c != '&') verb += c;
  }
  return verb;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x06 ? 2
                    : (lead >> 4) == 0x0E ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> contents;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    contents.emplace();
    char buffer[8192];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || contents->size() + static_cast<size_t>(got) > limit) {
        contents.reset();
        break;
      }
      if (got == 0) break;
      contents->append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  return contents;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The text of a missing list is empty; a list that exists but cannot be read whole is not
// rewritten.
bool WriteDefaultApplication(const std::string& path) {
  if (path.empty()) return false;
  std::optional<std::string> text = std::string();
  if (Exists(path)) text = ReadRegularFile(path, kMaxListBytes);
  if (!text) return false;
  return WriteFileAtomically(
      path, WithDefaultApplication(*text, kCartridgeMimeType, kDesktopEntryId), 0644);
}

bool WriteDesktopEntry(const std::string& path, const std::string& executablePath) {
  // A desktop entry is UTF-8; a path that is not cannot be named in one.
  if (path.empty() || !IsValidUtf8(executablePath)) return false;
  return WriteFileAtomically(path, DesktopEntryText(executablePath), 0644);
}

bool WriteIcon(const std::string& path, int id) {
  return !path.empty() && WriteFileAtomically(path, IconPng(id), 0644);
}

// Runs a refresh tool found on PATH, without a shell, its output discarded; a tool that is
// missing is skipped, one that does not finish in time is stopped.
void RunRefreshTool(const char* tool, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::string toolName = tool;
  std::string argument = directory;
  char* argv[] = {toolName.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return;

  const auto deadline = std::chrono::steady_clock::now() + kRefreshTimeout;
  for (;;) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string Join(const std::string& base, const char* rest) {
  return base.empty() ? std::string() : base + rest;
}

}  // namespace

std::string CartridgeMimeXml() {
  // No glob: a lone "*.rom" glob decides the type without the contents being read, and
  // would claim every console's .rom file. The header alone decides; its priority stays
  // below 80, so it never overrides another type's file-name match. A MegaCart has its
  // header at the start of its last 16 KB (0xC000 to 0xFC000 into the file), past the few
  // KB that file managers read to sniff a type (GIO reads 4 KB), so no rule could see it:
  // such files stay plain binary data to the desktop and are opened with the Open command,
  // by a drop on the window or with "Open With".
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kCartridgeMimeType +
         "\">\n"
         "    <comment>" +
         StringTable::Get(StringTable::kFileTypeDescription) +
         "</comment>\n"
         "    <icon name=\"" +
         kCartridgeIconName +
         "\"/>\n"
         "    <magic priority=\"50\">\n"
         "      <match type=\"big16\" offset=\"0\" value=\"0xaa55\"/>\n"
         "      <match type=\"big16\" offset=\"0\" value=\"0x55aa\"/>\n"
         "    </magic>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopExecArgument(const std::string& argument) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  if (argument.find_first_of(kReserved) == std::string::npos) {
    quoted = argument;
  } else {
    quoted = "\"";
    for (char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  // Field codes: a literal percent sign is doubled. Then the string value's own escapes.
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '%': value += "%%"; break;
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::string DesktopEntryText(const std::string& executablePath) {
  const std::string exec = "Exec=" + DesktopExecArgument(executablePath) + " %f\n";
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.4\n"
             "Name=ZantorWin 97\n"
             "GenericName=ColecoVision Emulator\n"
             "Comment=Play ColecoVision game cartridges\n"
             "Icon=") +
         kProgramIconName + "\n" + exec +
         "Terminal=false\n"
         "MimeType=" +
         kCartridgeMimeType + ";" + kZipMimeType +
         ";\n"
         "Categories=Game;Emulator;\n"
         "Actions=Run;\n"
         "\n"
         "[Desktop Action Run]\n"
         "Name=" +
         VerbText() + "\n" + exec;
}

std::string WithDefaultApplication(std::string_view list, std::string_view mimeType,
                                   std::string_view desktopId) {
  auto trim = [](std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return std::string_view{};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
  };
  std::vector<std::string> lines;
  for (std::string_view rest = list; !rest.empty();) {
    const size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }

  bool inSection = false;
  bool replaced = false;
  size_t sectionEnd = std::string::npos;  // just after the section's last non-blank line
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trim(lines[i]);
    if (line.starts_with('[')) {
      inSection = sectionEnd == std::string::npos && line == "[Default Applications]";
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!line.empty()) sectionEnd = i + 1;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || trim(line.substr(0, equals)) != mimeType) continue;
    // Ours goes first; the user's other choices stay behind it as fallbacks.
    std::string value = std::string(desktopId) + ";";
    std::string_view others = trim(line.substr(equals + 1));
    while (!others.empty()) {
      const size_t semicolon = others.find(';');
      const std::string_view id = trim(others.substr(0, semicolon));
      if (!id.empty() && id != desktopId) value += std::string(id) + ";";
      others.remove_prefix(semicolon == std::string_view::npos ? others.size() : semicolon + 1);
    }
    lines[i] = std::string(mimeType) + "=" + value;
    replaced = true;
  }

  const std::string entry = std::string(mimeType) + "=" + std::string(desktopId) + ";";
  if (!replaced) {
    if (sectionEnd != std::string::npos) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
      if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
      lines.emplace_back("[Default Applications]");
      lines.push_back(entry);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

AssociationPaths CurrentAssociationPaths() {
  const std::string config = XdgConfigHome();
  const std::string data = XdgDataHome();
  const std::string icons = Join(data, "/icons/hicolor/32x32/");
  AssociationPaths paths;
  paths.description = Join(config, "/zantorwin/description");
  paths.mimeDirectory = Join(data, "/mime");
  paths.mimePackage =
      Join(paths.mimeDirectory, "/packages/") + (data.empty() ? "" : kMimePackageFile);
  paths.cartridgeIcon =
      Join(icons, "mimetypes/") + (data.empty() ? "" : std::string(kCartridgeIconName) + ".png");
  paths.programIcon =
      Join(icons, "apps/") + (data.empty() ? "" : std::string(kProgramIconName) + ".png");
  paths.applicationsDirectory = Join(data, "/applications");
  paths.desktopEntry =
      Join(paths.applicationsDirectory, "/") + (data.empty() ? "" : kDesktopEntryId);
  paths.mimeappsList = Join(config, "/mimeapps.list");
  return paths;
}

int OfferFileAssociation(MessageBoxes& boxes, const std::string& executablePath) {
  const AssociationPaths paths = CurrentAssociationPaths();
  // The description file marks that the program has run before.
  if (!paths.description.empty() && Exists(paths.description)) return 1;

  const bool yes =
      boxes.ShowMessageId(StringTable::kMsgOfferAssociation, MessageKind::YesNo) == kButtonYes;
  // Written whatever the answer, so that the question comes only once.
  if (paths.description.empty() ||
      !WriteFileAtomically(paths.description,
                           StringTable::Get(StringTable::kProductDescription) + "\n", 0644)) {
    boxes.ShowErrorId(StringTable::kMsgAssociationFailed);
  }
  if (!yes) return 1;

  auto entry = [&boxes](bool written) {
    if (!written) boxes.ShowErrorId(StringTable::kMsgAssociationFailed);
    return written;
  };
  const bool mimeWritten = entry(!paths.mimePackage.empty() &&
                                 WriteFileAtomically(paths.mimePackage, CartridgeMimeXml(), 0644));
  entry(WriteIcon(paths.cartridgeIcon, kCartridgeIcon));
  entry(WriteIcon(paths.programIcon, kProgramIcon));
  const bool entryWritten = entry(WriteDesktopEntry(paths.desktopEntry, executablePath));
  entry(WriteDefaultApplication(paths.mimeappsList));
  if (mimeWritten) RunRefreshTool("update-mime-database", paths.mimeDirectory);
  if (entryWritten) RunRefreshTool("update-desktop-database", paths.applicationsDirectory);
  return 1;
}
