// SPDX-License-Identifier: MIT
// The core's options as the front end shows them, and their values as the core uses them.
#pragma once

#include <array>
#include <cstdint>

#include <libretro.h>

#include "core/video/video_timing.h"
#include "frontends/libretro/palettes.h"

// The RetroPad buttons left for the keypad once the D-pad, B and A drive the joystick and
// the two fire buttons, in the order of their options.
constexpr int kKeypadPadButtons = 10;
extern const std::array<unsigned, kKeypadPadButtons> kKeypadPadButtonIds;
// With them the right stick's four directions press keypad keys too (12 keys, 10 buttons):
// left, right, up, down, in the order of their options.
constexpr int kKeypadStickDirections = 4;

struct CoreOptions {
  bool superGameModule = true;
  bool spriteLimit = false;
  PaletteChoice palette = PaletteChoice::Table;
  bool border = true;
  // The PAL console (313 lines, 50 frames a second) rather than the NTSC one.
  VideoStandard region = VideoStandard::Ntsc;
  // VRAM accesses limited to the video chip's access windows, as on the console.
  bool vramTiming = true;
  // The keypad key (a ControllerInput bit: Keypad(0-9), kStar, kHash; 0 for none) each of
  // kKeypadPadButtonIds presses.
  std::array<uint32_t, kKeypadPadButtons> padKeys{};
  // The same for the right stick's directions.
  std::array<uint32_t, kKeypadStickDirections> stickKeys{};

  friend bool operator==(const CoreOptions&, const CoreOptions&) = default;
};

// The defaults: every option's default value.
CoreOptions DefaultCoreOptions();

// Declares the options to the front end: version 2 definitions with categories where the
// front end takes them, else the plain variables.
void RegisterCoreOptions(retro_environment_t environment);

// The options' current values; an option the front end does not answer for, or answers
// with a value not offered, keeps its default.
CoreOptions ReadCoreOptions(retro_environment_t environment);

// "Keypad 5", "Keypad *"; "None" for 0.
const char* KeypadKeyName(uint32_t key);
