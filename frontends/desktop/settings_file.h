// SPDX-License-Identifier: MIT
// The stored settings: the fifteen values of the settings key, SpriteLimit,
// SuperGameModule, Rewind, LastCartridgeDirectory, VramTiming, Region, the display's and
// screenshots' values (Scaling, PixelAspect, SmoothScaling, CrtEffect, ScreenshotBorder),
// Controller1Type, Controller2Type, SpinnerRate and the two key maps' extra entries, kept in
// a text file of our own under the user's configuration directory. One value a line, in
// stored order, with its name, its type and its bytes in hex (little-endian, the stored byte
// size; a text's bytes
// as they are, without an ending zero):
//
//   [Software\By Kestrane\ZantorWin\97.2.00]
//   DisplayMode REG_DWORD 00000000
//   CustomSize REG_BINARY 10010000d0000000
//   ...
//
// Reading keeps the registry's rule, value by value: a stored value longer than its field
// is refused (the field keeps its value), a shorter one replaces only the field's first
// bytes, a missing or unreadable line leaves the field; types are not examined. A text
// (up to 4096 bytes, no zero byte) replaces its field whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/files/user_paths.h"  // XdgConfigHome, XdgDataHome
#include "host/input/host_input.h"
#include "host/input/key_map.h"

struct StoredSettings {
  StoredSettings();

  int32_t DisplayMode = 0;
  std::array<int32_t, 2> CustomSize = {272, 208};  // width, height
  uint32_t MultiThreaded = 1;
  uint32_t LockCPUSpeed = 1;
  int32_t VideoRefreshRate = 1;  // every frame shown
  uint32_t NMIFrequency = 60;
  uint32_t TrapInvalidOps = 1;
  uint32_t NMIControlType = 0;
  uint32_t SoundEnabled = 1;
  uint8_t SoundChannelEnable = 15;
  uint32_t VolumeLevel = 0;
  KeyMap PrimaryKeyMap;  // the controllers' default maps
  KeyMap SecondaryKeyMap;
  int32_t PrimaryJoyDevice = -1;
  int32_t SecondaryJoyDevice = -1;
  uint32_t SpriteLimit = 0;      // 1: the console's four sprites a line are drawn, not every one
  uint32_t SuperGameModule = 1;  // the module attached, from the next reset
  uint32_t Rewind = 1;           // the last 20 s kept for rewinding
  // Where the Open dialog starts: the directory of the cartridge loaded last, absolute; empty
  // before the first.
  std::string LastCartridgeDirectory;
  uint32_t VramTiming = 1;        // VRAM accesses through the video chip's access windows
  uint32_t Region = 0;            // 0 the NTSC console, 1 the PAL one, from the next reset
  uint8_t ModuleSoundEnable = 3;  // the module chip's switches: 1 its tones, 2 its noise
  // The picture in the window (display/picture_scaler.h): 0 stretched over the client area,
  // 1 the largest size that fits with its aspect kept, 2 the largest whole multiple that
  // fits; the console's pixels square (0) or 8:7 (1); sharp (0) or smooth (1) scaling; no
  // effect (0), scanlines (1) or scanlines and a shadow mask (2).
  uint32_t Scaling = 0;
  uint32_t PixelAspect = 0;
  uint32_t SmoothScaling = 0;
  uint32_t CrtEffect = 0;
  uint32_t ScreenshotBorder = 1;  // 1: screenshots 272 x 208 with the border, 0: 256 x 192
  // What is plugged into each port, by the names of controller_types.h ("hand", ...).
  std::string Controller1Type = "hand";
  std::string Controller2Type = "hand";
  uint32_t SpinnerRate = HostInput::kDefaultSpinnerRate;  // pulses a frame of a spinner key held
  // PrimaryKeyMap and SecondaryKeyMap also hold the extra entries (18-22), stored apart as
  // PrimaryExtraKeyMap and SecondaryExtraKeyMap.

  friend bool operator==(const StoredSettings&, const StoredSettings&) = default;
};

// <XdgConfigHome()>/zantorwin/settings; empty when there is no configuration directory.
std::string SettingsFilePath();

// Reads what can be read into `settings` and leaves the rest; returns 1 whether or not
// anything was read. Only a regular file is read (never a directory, device or pipe), and
// only its first megabyte. A last line without its line break counts only when it holds
// its field's full size (a text never), since a file cut off in that line would otherwise
// write part of a value.
int LoadSettingsFile(const std::string& path, StoredSettings& settings);

// Writes every value; returns 1 whether or not it was written (failures are silent). The
// old file is replaced only by a complete new one.
int SaveSettingsFile(const std::string& path, const StoredSettings& settings);

// The file's text for `settings`.
std::string SettingsFileText(const StoredSettings& settings);

// Brings every loaded value into the range its users rely on. Clamped: NMIFrequency to
// 10-80, VideoRefreshRate to 1-12, VolumeLevel to 0-14, each side of CustomSize to
// 64-8192, SpinnerRate to 1-30, the flags to 0/1 (nonzero = 1), SoundChannelEnable to its
// low four bits, ModuleSoundEnable to its low two. A controller type no type has the name of
// is a hand controller; a Roller Controller in one port puts it into the other too.
// Replaced by the default: DisplayMode outside 0-3, NMIControlType, Scaling and CrtEffect
// outside 0-2, a joystick
// device outside -1..15, and each key-map entry whose device is outside -1..15, whose
// button is outside -1..31 or whose key code is outside 0-255 (the controller's default
// entry). Key data is not checked: any bits are as delivered.
void ClampLoadedSettings(StoredSettings& settings);

// Creates `path` and its missing parents with mode 0700; true when it exists as a
// directory afterwards.
bool MakeDirectories(const std::string& path);

// Writes `contents` to a temporary file beside `path` (through a symbolic link, beside its
// target), flushes it to disk and renames it over `path`; the parent directory is created
// (0700) if missing. On any failure `path` is untouched and the temporary removed.
bool WriteFileAtomically(const std::string& path, std::string_view contents, unsigned mode = 0600);
