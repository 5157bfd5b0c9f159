// SPDX-License-Identifier: MIT
// Screenshots: the console's picture as it is now, as a PNG in the user's pictures
// directory ($XDG_PICTURES_DIR/ZantorWin/, see XdgPicturesDirectory), named by the cartridge
// and the local time ("Demo-2025-01-31-142503.png", "-2" and on for more in one second).
// The picture is the frame the chip drew, 272 x 208 with its border or the 256 x 192 inside
// it, drawn again at 32 bits: the window's scaling, effect, notes and paused caption are
// not in it. A file is written whole under a temporary name and then renamed; an existing
// one is never replaced.
//
// Threads: Picture under EmulationLock (it renders the machine's frame); the rest on any
// thread.
#pragma once

#include <QDateTime>
#include <QImage>
#include <string>

class VideoDisplay;

namespace Screenshots {

// The directory the screenshots go to; empty when there is no home directory.
std::string Directory();
// The file name for `cartridge` (the image's name without its extension; empty without a
// cartridge) at `time`, before any "-2"; characters a file manager shows badly become "_".
std::string FileName(const std::string& cartridge, const QDateTime& time);

// The picture now, with the 8-pixel border or without it.
QImage Picture(VideoDisplay& video, bool border);

// Writes `picture` into `directory` (created when missing) under `name`, or `name` with
// "-2", "-3", ... before ".png" when that exists; the path written, or empty with `problem`
// (a clause) saying why nothing was.
std::string Save(const QImage& picture, const std::string& directory, const std::string& name,
                 std::string* problem);

}  // namespace Screenshots
