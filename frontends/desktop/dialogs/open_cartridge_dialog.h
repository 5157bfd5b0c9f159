// The Open cartridge dialog: a file dialog of our own (Qt's, not the desktop's) with the
// one filter, the preset name, the title, the default extension and the must-exist rule.
// The desktop's dialog could match "*.ROM" by case and cannot preset a file name.
//
// Threads: user-interface thread only.
#pragma once

#include <string>

class MainWindow;
class QFileDialog;
class QString;

// Sets up `dialog` for a pick; `previous` (a rejected path) replaces the preset name.
void PrepareCartridgeDialog(QFileDialog& dialog, const std::string& previous);
// The chosen path, or empty when the user cancelled.
std::string AskCartridgePath(MainWindow& owner, const std::string& previous);
