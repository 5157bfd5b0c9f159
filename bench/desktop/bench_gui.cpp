// SPDX-License-Identifier: MIT
// The desktop program at real speed on the offscreen platform, playing the demo cartridge
// with every frame presented and the rewind ring kept: whole-process CPU use, frames shown and
// slices run per second, quietly and while every other core runs a busy loop (a user compiling
// while playing); and the longest wait of the user-interface thread for EmulationLock over 100
// Resets; over a minute at real speed, the sound queued for the device on average and the
// times the device found the queue empty; then at Double size, the picture in whole multiples
// without the CRT look and with it (scanlines and the shadow mask, drawn by the CPU). Where
// the time of the loaded run went, thread by thread, goes to standard error.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/desktop/bench_home.h"
#include "frontends/desktop/application.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of each of the process's threads, by name and id.
std::map<std::string, double> ThreadCpuSeconds() {
  std::map<std::string, double> threads;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return threads;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream stat(std::string("/proc/self/task/") + task->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::vector<std::string> fields;
    std::string field;
    for (char c : line.substr(close + 2) + " ") {
      if (c != ' ') {
        field += c;
      } else {
        fields.push_back(field);
        field.clear();
      }
    }
    if (fields.size() < 13) continue;
    // utime and stime: fields 14 and 15 of the line, 12 and 13 after the name.
    threads[line.substr(open + 1, close - open - 1) + " " + task->d_name] =
        double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
  }
  closedir(tasks);
  return threads;
}

struct Run {
  double cpuPercent;
  double framesPerSecond;
  double slicesPerSecond;
  uint64_t slicesBehind;
};

Run Measure(MainWindow& window, int milliseconds) {
  const double cpuStart = CpuSeconds();
  const uint64_t framesStart = window.FramesPresented();
  const uint64_t slicesStart = window.SlicesRun();
  const uint64_t behindStart = window.SlicesBehind();
  QElapsedTimer wall;
  wall.start();
  QTest::qWait(milliseconds);
  const double seconds = double(wall.elapsed()) / 1000.0;
  return {100.0 * (CpuSeconds() - cpuStart) / seconds,
          double(window.FramesPresented() - framesStart) / seconds,
          double(window.SlicesRun() - slicesStart) / seconds, window.SlicesBehind() - behindStart};
}

// One busy loop on every core but one, in processes of their own (not counted as ours).
std::vector<pid_t> StartBusyLoops() {
  std::vector<pid_t> loops;
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i + 1 < cores; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (;;) asm volatile("");
    }
    if (pid > 0) loops.push_back(pid);
  }
  return loops;
}

void StopBusyLoops(const std::vector<pid_t>& loops) {
  for (pid_t pid : loops) kill(pid, SIGKILL);
  for (pid_t pid : loops) waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = MakeBenchHome();
  if (home.empty()) return 1;
  StoredSettings settings;
  settings.VideoRefreshRate = 1;
  settings.Rewind = 1;  // the default: a state kept every second frame for rewinding
  SaveSettingsFile(SettingsFilePath(), settings);

  QApplication app(argc, argv);
  CartridgePath() = ZW_BIN_DIR "/demo.rom";
  if (!Application::Initialize({})) return 1;
  MainWindow& window = *Application::GetMainWindow();
  window.OnActivateApp(true);
  QTest::qWait(500);

  const Run quiet = Measure(window, 10'000);

  const uint64_t underrunsBefore = window.Audio().GetUnderruns();
  window.Audio().TakeMeanQueuedMs();
  QTest::qWait(60'000);
  const double queuedMs = window.Audio().TakeMeanQueuedMs();
  const uint64_t underruns = window.Audio().GetUnderruns() - underrunsBefore;

  const std::vector<pid_t> loops = StartBusyLoops();
  QTest::qWait(500);
  const auto threadsBefore = ThreadCpuSeconds();
  const Run loaded = Measure(window, 10'000);
  const auto threadsAfter = ThreadCpuSeconds();
  StopBusyLoops(loops);
  std::fprintf(stderr, "loaded run, CPU per thread (%% of one core):");
  for (const auto& [name, seconds] : threadsAfter) {
    const auto before = threadsBefore.find(name);
    const double used = seconds - (before != threadsBefore.end() ? before->second : 0.0);
    if (used > 0.005) std::fprintf(stderr, " %s %.2f", name.c_str(), used * 10.0);
  }
  std::fprintf(stderr, "\n");

  uint64_t longest = 0;
  for (int i = 0; i < 100; ++i) {
    const auto start = std::chrono::steady_clock::now();
    window.OnCommand(Command::kReset);
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    longest = std::max<uint64_t>(longest, uint64_t(waited));
    QTest::qWait(7);
  }
  // The picture at Double size, whole multiples, then with the scanlines and the shadow
  // mask (the CPU's overlay: the offscreen platform composes no OpenGL).
  window.OnCommand(Command::kDoubleSize);
  window.Scaling = 2;
  window.ApplyDisplayOptions();
  QTest::qWait(500);
  const Run doubled = Measure(window, 10'000);
  window.CrtEffect = 2;
  window.ApplyDisplayOptions();
  QTest::qWait(500);
  const Run crt = Measure(window, 10'000);

  window.close();
  Application::Shutdown();
  std::filesystem::remove_all(home);

  std::printf("gui-cpu-percent %.2f %%\n", quiet.cpuPercent);
  std::printf("gui-frames-per-second %.1f fps\n", quiet.framesPerSecond);
  std::printf("gui-cpu-percent-loaded %.2f %%\n", loaded.cpuPercent);
  std::printf("gui-frames-per-second-loaded %.1f fps\n", loaded.framesPerSecond);
  std::printf("gui-slices-per-second-loaded %.1f slices\n", loaded.slicesPerSecond);
  std::printf("gui-slices-behind-loaded %llu slices\n",
              static_cast<unsigned long long>(loaded.slicesBehind));
  std::printf("gui-lock-wait-ms %.2f ms\n", double(longest) / 1000.0);
  std::printf("audio-queue-ms %.1f ms\n", queuedMs);
  std::printf("audio-underruns-60s %llu underruns\n", static_cast<unsigned long long>(underruns));
  std::printf("gui-cpu-percent-double %.2f %%\n", doubled.cpuPercent);
  std::printf("gui-cpu-percent-crt %.2f %%\n", crt.cpuPercent);
  std::printf("gui-frames-per-second-crt %.1f fps\n", crt.framesPerSecond);
  return 0;
}
