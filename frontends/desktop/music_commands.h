// SPDX-License-Identifier: MIT
// Sound > Record music: the dialog that names the VGM file.
//
// Threads: user-interface thread only.
#pragma once

#include <string>

class MainWindow;

// The chosen path (".vgm" added when it has no extension), or empty when the user
// cancelled; the dialog starts in the owner's LastCartridgeDirectory.
std::string AskMusicPath(MainWindow& owner);
