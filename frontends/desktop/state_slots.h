// SPDX-License-Identifier: MIT
// The desktop program's save-state slots: ten per cartridge, in
// $XDG_DATA_HOME/zantorwin/states/<cartridge sha256>/slot-N.state (N = 1-10), each with the
// picture of its moment beside it as slot-N.png (half size). Files are written atomically
// (a temporary file, flushed, renamed over the old one); the state first, then the picture.
//
// Threads: the machine's operations under EmulationLock, between slices; Info and the
// paths from any thread.
#pragma once

#include <QDateTime>
#include <QImage>
#include <string>

#include "host/state/state_file.h"

class ConsoleMachine;
class VideoDisplay;

namespace StateSlots {

inline constexpr int kSlots = 10;

// The cartridge's directory, ending in "/"; empty when there is no data directory.
std::string Directory(const CartridgeDigest& cartridge);
std::string StatePath(const CartridgeDigest& cartridge, int slot);
std::string PicturePath(const CartridgeDigest& cartridge, int slot);

struct Info {
  bool used = false;
  QDateTime saved;  // local; from the state's header (the file's time for format 1)
};
// Whether the slot holds a state, and when it was saved.
Info Read(const CartridgeDigest& cartridge, int slot);
// The slot's picture as saved beside its state; null when there is none or it cannot be
// read (also one larger than the frame, which no save writes).
QImage ReadPicture(const CartridgeDigest& cartridge, int slot);

// The picture as it is now, 272 x 208 (the frame with its border).
QImage Picture(VideoDisplay& video);

// Writes the state and its picture; false with `problem` (a clause) when either failed.
bool Save(ConsoleMachine& machine, const CartridgeDigest& cartridge, int slot,
          std::string* problem);
// Loads the slot's state: false with `problem`, the machine unchanged, when it is empty,
// unreadable or refused.
bool Load(ConsoleMachine& machine, const CartridgeDigest& cartridge, int slot,
          std::string* problem);

}  // namespace StateSlots
