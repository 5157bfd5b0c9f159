// The desktop program at real speed on the offscreen platform, playing the demo cartridge
// with every frame presented: whole-process CPU use, frames shown per second, and the
// longest wait of the user-interface thread for EmulationLock over 100 Resets.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/settings_file.h"

namespace {

// Sums user and system time over all of the process's threads, so the difference between two calls
// can exceed the wall time between them.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a value the caller has already set, while the 1 on the home variables below
  // replaces theirs. The platform must be chosen before QApplication is constructed, which reads
  // it.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string home = (std::filesystem::temp_directory_path() / "zw-bench-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so home holds the real path only from
  // here on.
  if (mkdtemp(home.data()) == nullptr) return 1;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  // Answered before the first start, so no question waits for a user.
  std::filesystem::create_directories(home + "/.config/zantorwin");
  std::FILE* description = std::fopen((home + "/.config/zantorwin/description").c_str(), "w");
  if (description != nullptr) std::fclose(description);
  StoredSettings settings;
  settings.VideoRefreshRate = 1;
  SaveSettingsFile(SettingsFilePath(), settings);

  QApplication app(argc, argv);
  CartridgePath() = ZW_BIN_DIR "/demo.rom";
  if (!Application::Initialize({})) return 1;
  MainWindow& window = *Application::GetMainWindow();
  window.OnActivateApp(true);
  // Runs the event loop for half a second, before the first readings, to keep start-up work out of
  // the figures.
  QTest::qWait(500);

  const double cpuStart = CpuSeconds();
  const uint64_t framesStart = window.FramesPresented();
  QElapsedTimer wall;
  wall.start();
  // Events are still handled during this wait, which may overrun; the rates therefore divide by
  // the measured time.
  QTest::qWait(10'000);
  const double seconds = wall.elapsed() / 1000.0;
  const double cpu = CpuSeconds() - cpuStart;
  const double frames = double(window.FramesPresented() - framesStart);

  uint64_t longest = 0;
  for (int i = 0; i < 100; ++i) {
    // Times the whole call on this thread, so anything OnCommand does besides waiting counts too.
    const auto start = std::chrono::steady_clock::now();
    window.OnCommand(Command::kReset);
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    longest = std::max<uint64_t>(longest, uint64_t(waited));
    QTest::qWait(7);
  }
  window.close();
  Application::Shutdown();
  std::filesystem::remove_all(home);

  // 100 % is one core kept busy: 2.5 CPU seconds over 10 s prints 25.00.
  std::printf("gui-cpu-percent %.2f %%\n", 100.0 * cpu / seconds);
  std::printf("gui-frames-per-second %.1f fps\n", frames / seconds);
  std::printf("gui-lock-wait-ms %.2f ms\n", double(longest) / 1000.0);
  return 0;
}
