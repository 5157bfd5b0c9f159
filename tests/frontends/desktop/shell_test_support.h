// SPDX-License-Identifier: MIT
// What the desktop-program tests share: a QApplication on the offscreen platform (made by
// the test main), a presenter that answers boxes from a script and records them, and a
// temporary home for the settings and the file association.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/desktop/application.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"
#include "resources/string_table.h"
#include "tests/frontends/desktop/scripted_presenter.h"
#include "tests/support/temp_dir.h"

// A fresh directory used as HOME, XDG_CONFIG_HOME and XDG_DATA_HOME for one test.
class TemporaryHome {
 public:
  std::filesystem::path SettingsFile() const { return path / ".config/zantorwin/settings"; }

  TempDir temp{"zw-home"};
  const std::filesystem::path& path = temp.path;
  ScopedEnv home{"HOME", path.string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (path / ".config").string()};
  ScopedEnv data{"XDG_DATA_HOME", (path / ".local/share").string()};
};

// Runs the event loop until `done` holds or `ms` pass; true if it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

inline std::string Text(int id) {
  return StringTable::Get(id);
}

// The bad-cartridge message for `path` with the reason the machine gave, as the program
// shows it.
inline std::string Refused(const std::string& path, const std::string& reason) {
  return path + " is not a valid ColecoVision cartridge ROM image. " + reason;
}

// A cartridge (header 55 AA) whose program starts at 0x8120 with `code`.
inline std::string CartridgeWithCode(std::initializer_list<uint8_t> code) {
  std::string cart(0x200, '\0');
  cart[0] = char(0x55);
  cart[1] = char(0xAA);
  cart[0x0A] = 0x20;
  cart[0x0B] = char(0x81);
  size_t at = 0x120;
  for (uint8_t byte : code) cart[at++] = char(byte);
  return cart;
}

// Ends the test binary, naming what hung, unless destroyed within `limit`: for the parts of
// a test that must run on the user-interface thread, so cannot run on a thread of their own
// (tests/support/watchdog.h). CTest reports the test as failed.
class HangGuard {
 public:
  explicit HangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(30))
      : watcher([this, what = std::move(what), limit] {
          std::unique_lock lock(mutex);
          if (!ended.wait_for(lock, limit, [this] { return done; })) {
            std::fprintf(stderr, "hang: %s did not finish within %lld s\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::abort();
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    ended.notify_all();
    watcher.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watcher;
};

// A test of the whole program: a temporary home, boxes answered by the script, the
// program's process-wide state reset, and the program shut down after the test.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    CartridgePath().clear();
    ExecutablePathOverride().clear();
    MainWindow::SavedDisplayMode = 0;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    Application::Shutdown();
    unsetenv("SDL_AUDIODRIVER");
  }

  // Settings stored before the program starts.
  void Store(const std::function<void(StoredSettings&)>& change) {
    StoredSettings stored;
    change(stored);
    ASSERT_TRUE(SaveSettingsFile(home.SettingsFile().string(), stored));
  }
  StoredSettings Stored() {
    StoredSettings stored;
    LoadSettingsFile(home.SettingsFile().string(), stored);
    return stored;
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    return home.temp.Write(name, bytes);
  }
  MainWindow& Start(const std::vector<std::string>& arguments = {}) {
    EXPECT_TRUE(Application::Initialize(arguments));
    return *Application::GetMainWindow();
  }
  // Reads the machine as the worker leaves it, under EmulationLock.
  template <typename F>
  auto Locked(MainWindow& window, F read) {
    window.LockEmulation();
    auto value = read(window.Machine());
    window.UnlockEmulation();
    return value;
  }

  TemporaryHome home;
  ScriptedPresenter presenter;
};
