// SPDX-License-Identifier: MIT
// The process's frame: start-up, the message loop and shutdown, with the one MainWindow.
//
// Threads: user-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontends/desktop/dialogs/message_boxes.h"

class MainWindow;

// The cartridge named on the command line; empty when none.
std::string& CartridgePath();
// Where COLECO.ROM is looked up, in order: the user's data directory, then the executable's
// own directory (host/files/user_paths.h).
std::vector<std::string> BootRomPlaces();
// The executable's full path (/proc/self/exe), unless a test has set another in its place.
std::string ExecutablePath();
std::string& ExecutablePathOverride();

class Application {
 public:
  // The arguments after the program's name.
  static bool Initialize(const std::vector<std::string>& arguments);
  static int Run();
  static void Shutdown();
  // Switches (tokens beginning with "-") are ignored; the last other token wins. A token
  // beginning with "/" is a path here.
  static bool ParseCommandLine(const std::vector<std::string>& arguments);
  static int OfferFileAssociation();

  static MainWindow* GetMainWindow() { return mainWindow.get(); }
  static MessageBoxes& Messages();

 private:
  static void OnProcessExit();

  static std::unique_ptr<MainWindow> mainWindow;
};
