// SPDX-License-Identifier: MIT
// The Open cartridge dialog: a file dialog of our own (Qt's, not the desktop's) with the
// one filter, the title, the default extension and the must-exist rule. It starts in the
// directory of the cartridge loaded last with no name typed in; after a refused file it
// comes back with that file chosen, for another pick beside it. It opens wide enough for
// the Size and Date columns to read whole. The desktop's dialog could match "*.ROM" by case.
//
// Threads: user-interface thread only.
#pragma once

#include <string>

class MainWindow;
class QFileDialog;
class QString;

// Sets up `dialog` for a pick in `directory` (ignored when empty or not a directory);
// `previous` (a rejected path) is chosen in it when given.
void PrepareCartridgeDialog(QFileDialog& dialog, const std::string& directory,
                            const std::string& previous);
// The chosen path, or empty when the user cancelled; the dialog starts in the owner's
// LastCartridgeDirectory.
std::string AskCartridgePath(MainWindow& owner, const std::string& previous);
