// SPDX-License-Identifier: MIT
#include "frontends/desktop/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "frontends/desktop/file_association.h"
#include "frontends/desktop/main_window.h"
#include "host/files/user_paths.h"
#include "resources/string_table.h"

std::unique_ptr<MainWindow> Application::mainWindow;

namespace {

constexpr size_t kApplicationTextCapacity = 1024;
constexpr size_t kCaptionCapacity = 260;

// The main window when it exists, else the desktop.
QWidget* ApplicationOwner(void*) {
  return Application::GetMainWindow();
}

}  // namespace

std::string& CartridgePath() {
  static std::string path;
  return path;
}

std::string& ExecutablePathOverride() {
  static std::string path;
  return path;
}

std::string ExecutablePath() {
  if (!ExecutablePathOverride().empty()) return ExecutablePathOverride();
  const std::string self = ProcessExecutablePath();
  if (!self.empty()) return self;
  return QCoreApplication::applicationFilePath().toStdString();
}

namespace {

std::string ProgramDirectory() {
  return std::filesystem::path(ExecutablePath()).parent_path().string();
}

// A window the process ended under without destroying it (OnProcessExit): kept reachable.
MainWindow* windowLeftAtExit = nullptr;

}  // namespace

std::vector<std::string> BootRomPlaces() {
  return BootRomCandidates(ProgramDirectory());
}

MessageBoxes& Application::Messages() {
  static MessageBoxes boxes(&ApplicationOwner, nullptr, kApplicationTextCapacity);
  return boxes;
}

bool Application::ParseCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& token : arguments) {
    if (token.empty() || token[0] == '-') continue;
    // Kept whole however long: a path cut short would name another file.
    CartridgePath() = token;
  }
  return true;
}

bool Application::Initialize(const std::vector<std::string>& arguments) {
  static const bool exitHook = std::atexit(&Application::OnProcessExit) == 0;
  (void)exitHook;
  WindowCaption() = StringTable::Load(StringTable::kCaptionLinux, kCaptionCapacity);
  ParseCommandLine(arguments);
  mainWindow = std::make_unique<MainWindow>();
  mainWindow->setObjectName(QString::fromStdString(StringTable::Get(StringTable::kClassName)));
  if (!mainWindow->Create(WindowCaption())) {
    mainWindow.reset();
    Messages().ShowErrorId(StringTable::kMsgNoMainWindow);
    return false;
  }
  mainWindow->show();
  if (!mainWindow->BuildShortcuts()) Messages().ShowWarningId(StringTable::kMsgNoAccelerators);
  OfferFileAssociation();
  return true;
}

int Application::Run() {
  return QApplication::exec();
}

void Application::Shutdown() {
  mainWindow.reset();
}

// Qt ends the process with exit(1) when the display goes away (the X server ended, an ssh
// connection dropped, a log-out), possibly from inside a dialog or a box. The window would
// then be destroyed by this class's static destructor, after Qt's own state is gone; here,
// before that, the emulation is stopped and the settings are saved, and the window is left
// for the process to end with.
void Application::OnProcessExit() {
  if (!mainWindow) return;
  mainWindow->OnProcessExit();
  windowLeftAtExit = mainWindow.release();
}

int Application::OfferFileAssociation() {
  return ::OfferFileAssociation(Messages(), ExecutablePath());
}
