// What the desktop-program tests share: a QApplication on the offscreen platform (made by
// the test main), a presenter that answers boxes from a script and records them, and a
// temporary home for the settings and the file association.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resources/string_table.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/message_boxes.h"
#include "shell/settings_file.h"
#include "tests/shell/scripted_presenter.h"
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
