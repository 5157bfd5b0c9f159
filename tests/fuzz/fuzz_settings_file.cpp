// SPDX-License-Identifier: MIT
// libFuzzer entry: the desktop program's settings file as it reads one at start-up (through
// a file, as the program does), then the clamp. Every value must end in the range its users
// rely on, and what is written of it must read back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontends/desktop/settings_file.h"

namespace {

// A file of this process's own, removed at exit.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/zw-fuzz-settings-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    close(fd);
    path = pattern;
  }
  ~Scratch() { unlink(path.c_str()); }
  void Write(const void* data, size_t size) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
      std::abort();
    }
  }
  std::string path;
};

bool Within(int64_t value, int64_t low, int64_t high) {
  return value >= low && value <= high;
}

bool InRange(const StoredSettings& s) {
  bool ok = Within(s.NMIFrequency, 10, 80) && Within(s.VideoRefreshRate, 1, 12) &&
            Within(s.VolumeLevel, 0, 14) && Within(s.CustomSize[0], 64, 8192) &&
            Within(s.CustomSize[1], 64, 8192) && Within(s.DisplayMode, 0, 3) &&
            Within(s.NMIControlType, 0, 2) && Within(s.PrimaryJoyDevice, -1, 15) &&
            Within(s.SecondaryJoyDevice, -1, 15) && s.SoundChannelEnable <= 15;
  for (const uint32_t flag : {s.MultiThreaded, s.LockCPUSpeed, s.TrapInvalidOps, s.SoundEnabled,
                              s.SpriteLimit, s.SuperGameModule, s.Rewind}) {
    ok = ok && flag <= 1;
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  scratch.Write(data, size);
  StoredSettings settings;
  LoadSettingsFile(scratch.path, settings);
  ClampLoadedSettings(settings);
  if (!InRange(settings)) std::abort();

  const std::string text = SettingsFileText(settings);
  scratch.Write(text.data(), text.size());
  StoredSettings again;
  LoadSettingsFile(scratch.path, again);
  ClampLoadedSettings(again);
  if (!(again == settings)) std::abort();
  return 0;
}
