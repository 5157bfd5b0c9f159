// SPDX-License-Identifier: MIT
#include "frontends/desktop/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/controllers/controller_types.h"
#include "resources/string_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The settings file is about 1.5 KB; reading stops here, so that a huge file cannot stall
// the start.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

template <typename T>
void PutLe(Bytes& out, T value) {
  // Shifting the unsigned form keeps negative values well defined: an int32_t of -1 gives ff ff ff
  // ff, and 272 gives 10 01 00 00.
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// The reverse of PutLe, independent of the host's byte order. It reads sizeof(T) bytes without a
// check, so the caller must supply that many.
template <typename T>
T GetLe(const uint8_t* in) {
  std::make_unsigned_t<T> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    // Types narrower than int are promoted by the shift, hence the cast back to the unsigned type.
    bits = static_cast<decltype(bits)>(bits | (static_cast<decltype(bits)>(in[i]) << (8 * i)));
  }
  return static_cast<T>(bits);
}

// One stored value: its name (from the string table, or `ownName` for a value of our own),
// type and size, and how its field turns into bytes and back. A text's size is its
// greatest; it is stored as long as it is and always replaced whole.
struct StoredValue {
  int nameId;
  // Written to the file as the second field; ReadLine does not look at it.
  const char* type;
  // ReadLine takes this as the upper limit of the stored bytes. For values other than texts, get
  // must return exactly this many.
  size_t size;
  // Plain function pointers: the lambdas below capture nothing, so they convert to these and the
  // entries can be constexpr.
  Bytes (*get)(const StoredSettings&);
  void (*set)(StoredSettings&, const Bytes&);
  // This and the next member have defaults, so the builders for numbers and key maps can leave
  // them out.
  const char* ownName = nullptr;
  bool text = false;

  std::string Name() const { return ownName != nullptr ? ownName : StringTable::Get(nameId); }
};

// The field is a template argument, not a function argument, because the lambdas may not capture
// anything. The size follows the field's own type: 4 for a uint32_t, 1 for SoundChannelEnable's
// uint8_t, whatever type name is passed.
template <auto Member>
constexpr StoredValue IntegerValue(int nameId, const char* type) {
  using T = std::remove_cvref_t<decltype(std::declval<StoredSettings&>().*Member)>;
  return {nameId, type, sizeof(T),
          [](const StoredSettings& s) {
            Bytes bytes;
            PutLe(bytes, s.*Member);
            return bytes;
          },
          [](StoredSettings& s, const Bytes& bytes) { s.*Member = GetLe<T>(bytes.data()); }};
}

template <auto Member>
constexpr StoredValue KeyMapValue(int nameId) {
  return {nameId, "REG_BINARY", kKeyMapBytes,
          [](const StoredSettings& s) {
            const KeyMapBytes bytes = EncodeKeyMap(s.*Member);
            return Bytes(bytes.begin(), bytes.end());
          },
          [](StoredSettings& s, const Bytes& bytes) {
            KeyMapBytes stored{};
            // Copies a full array's worth without checking the length. ReadLine meets this by
            // passing the bytes get returned, overwritten in part, and not the shorter bytes from
            // the file.
            std::copy_n(bytes.begin(), stored.size(), stored.begin());
            DecodeKeyMap(stored, s.*Member);
          }};
}

// The same map's extra entries.
template <auto Member>
constexpr StoredValue ExtraKeysValue(int nameId) {
  // Works on the same KeyMap field as KeyMapValue, so one map in memory is stored as two lines
  // under two names.
  return {nameId, "REG_BINARY", kExtraKeyMapBytes,
          [](const StoredSettings& s) {
            const ExtraKeyMapBytes bytes = EncodeExtraKeys(s.*Member);
            return Bytes(bytes.begin(), bytes.end());
          },
          [](StoredSettings& s, const Bytes& bytes) {
            ExtraKeyMapBytes stored{};
            std::copy_n(bytes.begin(), stored.size(), stored.begin());
            DecodeExtraKeys(stored, s.*Member);
          }};
}

constexpr StoredValue kCustomSizeValue = {
    StringTable::kValueCustomSize, "REG_BINARY", 8,
    [](const StoredSettings& s) {
      Bytes bytes;
      // Width first, then height, four bytes each; the setter reads them back at offsets 0 and 4.
      PutLe(bytes, s.CustomSize[0]);
      PutLe(bytes, s.CustomSize[1]);
      return bytes;
    },
    [](StoredSettings& s, const Bytes& bytes) {
      s.CustomSize = {GetLe<int32_t>(bytes.data()), GetLe<int32_t>(bytes.data() + 4)};
    }};

// Longer than any path a directory can have here (PATH_MAX).
constexpr size_t kMaxTextBytes = 4096;

// The setter takes any length, so an empty value clears the field. The size is a limit here: 4096
// bytes allow up to 8192 hex digits.
template <auto Member>
constexpr StoredValue TextValue(int nameId) {
  return {nameId,
          "REG_SZ",
          kMaxTextBytes,
          [](const StoredSettings& s) { return Bytes((s.*Member).begin(), (s.*Member).end()); },
          [](StoredSettings& s, const Bytes& bytes) {
            s.*Member = std::string(bytes.begin(), bytes.end());
          },
          nullptr,
          true};
}

// Gives a copy of the entry a name that Name() prefers to the string table, so the nameId passed
// with it (0 for SpriteLimit) is not looked up.
constexpr StoredValue Named(StoredValue value, const char* name) {
  value.ownName = name;
  return value;
}

// The one list behind both directions: SettingsFileText writes its entries in this order, and
// ReadLine finds them by name, so the order of lines in a file is free. A field without an entry
// here is neither saved nor loaded. A new entry with a limited range also needs its check in
// ClampLoadedSettings.
const StoredValue kValues[] = {
    IntegerValue<&StoredSettings::DisplayMode>(StringTable::kValueDisplayMode, "REG_DWORD"),
    kCustomSizeValue,
    IntegerValue<&StoredSettings::MultiThreaded>(StringTable::kValueMultiThreaded, "REG_DWORD"),
    IntegerValue<&StoredSettings::LockCPUSpeed>(StringTable::kValueLockCpuSpeed, "REG_DWORD"),
    IntegerValue<&StoredSettings::VideoRefreshRate>(StringTable::kValueVideoRefreshRate,
                                                    "REG_DWORD"),
    IntegerValue<&StoredSettings::NMIFrequency>(StringTable::kValueNmiFrequency, "REG_DWORD"),
    IntegerValue<&StoredSettings::TrapInvalidOps>(StringTable::kValueTrapInvalidOps, "REG_DWORD"),
    IntegerValue<&StoredSettings::NMIControlType>(StringTable::kValueNmiControlType, "REG_DWORD"),
    IntegerValue<&StoredSettings::SoundEnabled>(StringTable::kValueSoundEnabled, "REG_DWORD"),
    IntegerValue<&StoredSettings::SoundChannelEnable>(StringTable::kValueSoundChannelEnable,
                                                      "REG_BINARY"),
    IntegerValue<&StoredSettings::VolumeLevel>(StringTable::kValueVolumeLevel, "REG_DWORD"),
    KeyMapValue<&StoredSettings::PrimaryKeyMap>(StringTable::kValuePrimaryKeyMap),
    KeyMapValue<&StoredSettings::SecondaryKeyMap>(StringTable::kValueSecondaryKeyMap),
    IntegerValue<&StoredSettings::PrimaryJoyDevice>(StringTable::kValuePrimaryJoyDevice,
                                                    "REG_BINARY"),
    IntegerValue<&StoredSettings::SecondaryJoyDevice>(StringTable::kValueSecondaryJoyDevice,
                                                      "REG_BINARY"),
    Named(IntegerValue<&StoredSettings::SpriteLimit>(0, "REG_DWORD"), "SpriteLimit"),
    IntegerValue<&StoredSettings::SuperGameModule>(StringTable::kValueSuperGameModule, "REG_DWORD"),
    IntegerValue<&StoredSettings::Rewind>(StringTable::kValueRewind, "REG_DWORD"),
    TextValue<&StoredSettings::LastCartridgeDirectory>(StringTable::kValueLastCartridgeDirectory),
    IntegerValue<&StoredSettings::VramTiming>(StringTable::kValueVramTiming, "REG_DWORD"),
    IntegerValue<&StoredSettings::Region>(StringTable::kValueRegion, "REG_DWORD"),
    IntegerValue<&StoredSettings::ModuleSoundEnable>(StringTable::kValueModuleSoundEnable,
                                                     "REG_BINARY"),
    IntegerValue<&StoredSettings::Scaling>(StringTable::kValueScaling, "REG_DWORD"),
    IntegerValue<&StoredSettings::PixelAspect>(StringTable::kValuePixelAspect, "REG_DWORD"),
    IntegerValue<&StoredSettings::SmoothScaling>(StringTable::kValueSmoothScaling, "REG_DWORD"),
    IntegerValue<&StoredSettings::CrtEffect>(StringTable::kValueCrtEffect, "REG_DWORD"),
    IntegerValue<&StoredSettings::ScreenshotBorder>(StringTable::kValueScreenshotBorder,
                                                    "REG_DWORD"),
    TextValue<&StoredSettings::Controller1Type>(StringTable::kValueController1Type),
    TextValue<&StoredSettings::Controller2Type>(StringTable::kValueController2Type),
    IntegerValue<&StoredSettings::SpinnerRate>(StringTable::kValueSpinnerRate, "REG_DWORD"),
    ExtraKeysValue<&StoredSettings::PrimaryKeyMap>(StringTable::kValuePrimaryExtraKeyMap),
    ExtraKeysValue<&StoredSettings::SecondaryKeyMap>(StringTable::kValueSecondaryExtraKeyMap),
};

// Makes the heading line. Loading does not check it: the heading goes through ReadLine like other
// lines and is dropped because no value has its name.
std::string KeyPath() {
  return StringTable::Get(StringTable::kSettingsParentKey) +
         StringTable::Get(StringTable::kSettingsVersionKey);
}

// Registry value names compare without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  // Folds the ASCII letters alone, so the result does not depend on the locale. The sizes are
  // compared first, which keeps the three-iterator equal inside b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The pointer leads into the static table, so it stays valid and the caller does not own it. Null
// means an unknown name, which ReadLine skips.
const StoredValue* FindValue(std::string_view name) {
  for (const StoredValue& value : kValues) {
    if (SameName(name, value.Name())) return &value;
  }
  return nullptr;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns pairs of digits into bytes, the high half first: "3c" is 3 * 16 + 12 = 60. Empty input
// gives an empty list, not a refusal, which is how an empty text is read back.
std::optional<Bytes> DecodeHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    // One bad digit refuses the whole value, so no partly decoded bytes reach a field.
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

// The fields are views into the line and hold no copies, so they must not outlive the text they
// came from.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
    // A fourth field is enough for ReadLine to refuse the line, so the rest of a long one is not
    // split.
    if (fields.size() > 3) break;
  }
  return fields;
}

// Applies one line "name type hex"; anything else is left alone.
void ReadLine(std::string_view line, bool terminated, StoredSettings& settings) {
  // Accepts files with CR LF line ends; left in place, the CR would join the last field and spoil
  // its hex.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> fields = SplitFields(line);
  // Two fields are valid: for a text they mean an empty one, and for the other values they leave
  // every byte as it was.
  if (fields.size() < 2 || fields.size() > 3) return;
  const StoredValue* value = FindValue(fields[0]);
  if (value == nullptr) return;
  const std::string_view hex = fields.size() == 3 ? fields[2] : std::string_view{};
  // A stored value longer than its field is refused.
  if (hex.size() > 2 * value->size) return;
  const std::optional<Bytes> stored = DecodeHex(hex);
  if (!stored) return;
  if (value->text) {
    // A text in a line cut off may itself be cut off; a zero byte ends no path.
    if (!terminated || std::find(stored->begin(), stored->end(), 0) != stored->end()) return;
    // Texts skip the merge below, so a shorter one leaves nothing of the old text behind.
    value->set(settings, *stored);
    return;
  }
  // For a four-byte value in a line cut off, "0a" is ignored and "0a000000" counts.
  if (!terminated && stored->size() != value->size) return;
  // A shorter one replaces only the field's first bytes.
  Bytes bytes = value->get(settings);
  // The size check above keeps this copy inside the field's bytes. A field holding 256 (00 01 00
  // 00) with a stored "05" becomes 05 01 00 00, which is 261. Such mixtures are why ranges are
  // checked after loading and not here.
  std::copy(stored->begin(), stored->end(), bytes.begin());
  value->set(settings, bytes);
}

// The file's contents, or nothing when it is not a regular file that can be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  // Non-blocking, so that a pipe in the file's place cannot stall the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // Asks about the open descriptor and not the path, so the answer holds for the very file that is
  // read, even if the name is given to another one meanwhile.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string contents;
  char buffer[8192];
  while (contents.size() < kMaxFileBytes) {
    // The smaller of the two sizes makes the contents stop at exactly kMaxFileBytes.
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, kMaxFileBytes - contents.size()));
    if (got < 0 && errno == EINTR) continue;
    // The end of the file and a read error both end the loop; what was read before an error is
    // still returned and used.
    if (got <= 0) break;
    contents.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return contents;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string ParentDirectory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A write may take fewer bytes than asked, so the view is shortened by what was taken until
// nothing is left. Empty data succeeds without a write.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero bytes written counts as a failure; otherwise the loop could turn forever without
    // progress.
    if (written <= 0) return false;
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// Adds what the member initialisers cannot give, each controller's own default map. A
// default-constructed object is therefore the full set of defaults that ClampLoadedSettings falls
// back on.
StoredSettings::StoredSettings() {
  ResetKeyMap(0, PrimaryKeyMap);
  ResetKeyMap(1, SecondaryKeyMap);
}

std::string SettingsFilePath() {
  const std::string config = XdgConfigHome();
  return config.empty() ? std::string() : config + "/zantorwin/settings";
}

// Applies the lines in file order on top of what the settings already hold, so the caller's values
// remain where the file is silent, and a later line for the same name is applied over an earlier
// one. Ranges are left to ClampLoadedSettings, which has to run afterwards.
int LoadSettingsFile(const std::string& path, StoredSettings& settings) {
  if (path.empty()) return 1;
  const std::optional<std::string> contents = ReadSmallFile(path);
  if (!contents) return 1;
  std::string_view rest = *contents;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const bool terminated = end != std::string_view::npos;
    // Without a line break, end is npos and substr takes all that is left.
    ReadLine(rest.substr(0, end), terminated, settings);
    rest.remove_prefix(terminated ? end + 1 : rest.size());
  }
  return 1;
}

// Produces the form ReadLine takes apart: name, type and hex, parted by single spaces. The names
// must therefore contain no space or tab.
std::string SettingsFileText(const StoredSettings& settings) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Appended piece by piece: GCC 12 warns falsely on "[" + string at -O3.
  std::string text = "[";
  text += KeyPath();
  text += "]\n";
  for (const StoredValue& value : kValues) {
    text += value.Name();
    text += ' ';
    text += value.type;
    const Bytes bytes = value.get(settings);
    // An empty text has no third field.
    if (!bytes.empty()) text += ' ';
    for (uint8_t byte : bytes) {
      // The high half goes first, as DecodeHex expects: 60 becomes "3c".
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
    text += '\n';
  }
  return text;
}

int SaveSettingsFile(const std::string& path, const StoredSettings& settings) {
  if (!path.empty()) WriteFileAtomically(path, SettingsFileText(settings));
  return 1;
}

// Follows two rules: a quantity is moved to the nearest allowed value, while a choice such as
// DisplayMode goes back to its default, since the nearest number would be an unrelated choice.
void ClampLoadedSettings(StoredSettings& s) {
  const StoredSettings defaults;
  auto flag = [](uint32_t& value) { value = value != 0 ? 1 : 0; };
  // -1 has to pass, as it is the default of both joystick fields.
  auto joystick = [](int32_t value) { return value >= -1 && value <= 15; };

  if (s.DisplayMode < 0 || s.DisplayMode > 3) s.DisplayMode = defaults.DisplayMode;
  for (int32_t& side : s.CustomSize) side = std::clamp(side, 64, 8192);
  flag(s.MultiThreaded);
  flag(s.LockCPUSpeed);
  s.VideoRefreshRate = std::clamp(s.VideoRefreshRate, 1, 12);
  s.NMIFrequency = std::clamp(s.NMIFrequency, 10u, 80u);
  flag(s.TrapInvalidOps);
  if (s.NMIControlType > 2) s.NMIControlType = defaults.NMIControlType;
  flag(s.SoundEnabled);
  flag(s.SpriteLimit);
  flag(s.SuperGameModule);
  flag(s.Rewind);
  flag(s.VramTiming);
  flag(s.Region);
  if (s.Scaling > 2) s.Scaling = defaults.Scaling;
  flag(s.PixelAspect);
  flag(s.SmoothScaling);
  if (s.CrtEffect > 2) s.CrtEffect = defaults.CrtEffect;
  flag(s.ScreenshotBorder);
  // Drops the unknown bits and keeps the rest: 0x1F becomes 0x0F, where a clamp would turn 0x12
  // into 0x0F and switch other channels on.
  s.SoundChannelEnable &= 0x0F;
  s.ModuleSoundEnable &= 0x03;
  s.VolumeLevel = std::min(s.VolumeLevel, 14u);
  s.SpinnerRate = std::clamp(s.SpinnerRate, HostInput::kMinSpinnerRate, HostInput::kMaxSpinnerRate);
  std::string* names[2] = {&s.Controller1Type, &s.Controller2Type};
  std::array<ControllerType, 2> types{};
  for (int port = 0; port < 2; ++port) {
    types[port] = FindControllerType(*names[port]).value_or(ControllerType::Hand);
  }
  // Needs both ports' types, so it follows the loop that looks them up. "hand" in one port and a
  // roller in the other end as a roller in both.
  if (types[0] == ControllerType::Roller || types[1] == ControllerType::Roller) {
    types = {ControllerType::Roller, ControllerType::Roller};
  }
  // Writes the names back from the types, so an unknown name is gone from the settings and from
  // the next save.
  for (int port = 0; port < 2; ++port) *names[port] = std::string(ControllerTypeName(types[port]));

  const KeyMap* defaultMaps[] = {&defaults.PrimaryKeyMap, &defaults.SecondaryKeyMap};
  KeyMap* maps[] = {&s.PrimaryKeyMap, &s.SecondaryKeyMap};
  for (int controller = 0; controller < 2; ++controller) {
    for (int i = 0; i < kKeyMapEntries; ++i) {
      KeyMapEntry& entry = (*maps[controller])[i];
      if (!joystick(entry.device) || entry.button < -1 || entry.button > 31 || entry.keyCode < 0 ||
          entry.keyCode > 255) {
        // One bad part replaces the whole entry, so a stored device is never paired with a default
        // button or key.
        entry = (*defaultMaps[controller])[i];
      }
    }
  }
  if (!joystick(s.PrimaryJoyDevice)) s.PrimaryJoyDevice = defaults.PrimaryJoyDevice;
  if (!joystick(s.SecondaryJoyDevice)) s.SecondaryJoyDevice = defaults.SecondaryJoyDevice;
}

// Creates one prefix after another: for "/a/b" first "/a", then "/a/b". The search starts at index
// 1, which passes over a leading slash, and prefixes ending in a slash, as from "a//b", are
// skipped.
bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  size_t position = 0;
  while (position != std::string::npos) {
    position = path.find('/', position + 1);
    const std::string prefix = path.substr(0, position);
    if (prefix.empty() || prefix.back() == '/') continue;
    // A name that exists is accepted here whatever it is. If it is a file, either the next mkdir
    // fails or the final stat finds no directory.
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  // stat follows links, so a link to a directory counts as one.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, unsigned mode) {
  if (path.empty()) return false;
  std::string target = path;
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Replace the file a link points to, not the link.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      // realpath allocates the result when given no buffer, so it is copied and then freed.
      target = resolved;
      std::free(resolved);
    }
  }
  // Taken from the target after the link is resolved. The temporary file then lies in the same
  // directory as the file it replaces, and rename works only within one file system.
  const std::string directory = ParentDirectory(target);
  if (!MakeDirectories(directory)) return false;

  const size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // mkostemp fills in the six X in place, so this string holds the real name for the rename and
  // the unlink below.
  std::string temporary = directory + "/." + name + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The flush comes before the rename; in the other order a crash could leave the final name on a
  // file whose data never reached the disk.
  bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, contents) && fsync(fd) == 0;
  // close stands first so that it runs even after a failure; the other way round, the descriptor
  // would leak. An error from close also counts as a failed write.
  ok = close(fd) == 0 && ok;
  // After a failure the rename is not tried, so the old file stays as it was and the temporary one
  // is removed.
  if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory.
  const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a failure to open or flush the directory does not
  // change the result.
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}
