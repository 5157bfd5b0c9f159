// SPDX-License-Identifier: MIT
#include "resources/string_table.h"

#include <array>
#include <utility>

namespace {

constexpr std::pair<int, const char*> kStrings[] = {
    {1, "Zantor_Win32"},
    {3, "ZantorWin 97 - Windows 95"},
    {4, "ZantorWin 97 - Windows NT4.0"},
    {5, "ZantorWin 97 - Linux"},
    {7, "Unable to create main window."},
    {16,
     "Unable to create console emulation thread.  Console emulation will be ran from primary "
     "thread.  Lower emulation performance is to be expected."},
    {20, "ColecoVision ROM file (*.ROM)"},
    {21, "*.ROM"},
    {22, "cart.rom"},
    {23, "Open ColecoVision Cartridge ROM"},
    {24, ".rom"},
    {25, "%s is not a valid ColecoVision cartridge ROM image."},
    {27, "Unable to prepare the main window for windowed or full-screen presentation."},
    {28, "ZantorWin 97 requries Windows 95 or Windows NT 4.0."},
    {29,
     "Unable to locate and open the ColecoVision OS ROM image (COLECO.ROM).\n"
     "Please consult the ZantorWin.txt file for more information."},
    {30, "Unable to create the display for the main window."},
    {31, "Unable to load keyboard accelerator table.  Menu item hot keys will not function."},
    {32, "Unable to switch the screen to the full-screen display mode."},
    {33, "Unable to create the visible surface of the display."},
    {34, "Unable to create the back buffer of the full-screen display."},
    {35, "Unable to create the 272 x 208 frame surface the console's picture is drawn into."},
    {36, "Unable to create the clipping region of the main window."},
    {37, "Unable to attach the clipping region to the main window."},
    {38, "Unable to attach the clipping region to the visible surface of the display."},
    {39, "Zantor Paused"},
    {41,
     "Invalid Z80 instruction encountered:  %2.2X [PC= %4.4X]\n\n"
     "Click OK to continue or CANCEL to reset."},
    {42, "ZantorWin 97 Properties"},
    {43, "Emulation"},
    {44, "Sound"},
    {45, "Input Devices"},
    {61,
     "Both primary and secondary hand controller joystick emulation are set to use the same "
     "joystick input device.  This will cause problems in games where both joysticks are "
     "active simultaneously.  Do you want to fix this now?"},
    {62,
     "The \"%s\" keyboard key is mapped for both the primary and secondary hand controllers "
     "(Primary: \"%s\", Secondary: \"%s\").  This will cause problems in games where both hand "
     "controllers are active simultaneously.  Do you want to fix this now?"},
    {63, "Memory allocation failure."},
    {64,
     "\"Joystick %d, Button %d\" is mapped for both the primary and secondary hand controllers "
     "(Primary: \"%s\", Secondary: \"%s\").  This will cause problems in games where both hand "
     "controllers are active simultaneously.  Do you want to fix this now?"},
    {65,
     "The \"%s\" keyboard key is mapped twice in the %s hand controller as \"%s\" and \"%s\".  "
     "Please resolve this collision by remapping one of the keys."},
    {66, "Primary"},
    {67, "Secondary"},
    {68,
     "\"Joystick %d, Button %d\" is mapped twice in the %s hand controller as \"%s\" and "
     "\"%s\".   Please resolve this collision by remapping one of the keys."},
    {69, ".rom"},
    {70, "Software\\By Kestrane\\ZantorWin"},
    {71, "ColecoVision.Game.ROM"},
    {72, "ColecoVision Game ROM"},
    {73,
     "If you want, ZantorWin 97 can register with your desktop so that ColecoVision cartridge "
     "files (.rom) are associated with ZantorWin.  This will enable ZantorWin to automatically "
     "startup when you open a cartridge from within your file manager.  Would you like to "
     "associate cartridge files with ZantorWin?"},
    {74, "Software\\Classes\\%s"},
    {75, "ColecoVision emulator for the Linux desktop"},
    {76, "Unable to update the desktop's file association for cartridges!"},
    {81, "\\Shell\\Open"},
    {82, "&Run"},
    {83, "\\DefaultIcon"},
    {84, "\\Shell\\Open\\Command"},
    {85, ",1"},
    {86, " \"%1\""},
    {87, "\\97.2.00"},
    {88, "MultiThreaded"},
    {89, "LockCPUSpeed"},
    {90, "VideoRefreshRate"},
    {91, "NMIFrequency"},
    {92, "TrapInvalidOps"},
    {93, "NMIControlType"},
    {94, "SoundEnabled"},
    {95, "SoundChannelEnable"},
    {96, "VolumeLevel"},
    {97, "PrimaryKeyMap"},
    {98, "SecondaryKeyMap"},
    {99, "PrimaryJoyDevice"},
    {100, "SecondaryJoyDevice"},
    {102, "CustomSize"},
    {103, "DisplayMode"},
    {104, "Press desired key..."},
    {105, "Keyboard Key Detection"},
    {120, "SuperGameModule"},
    {130, "Rewind"},
    {131, "The state could not be saved in slot %s."},
    {132, "The state of slot %s could not be loaded."},
    {133, "State saved to slot %s"},
    {134, "Slot %s loaded"},
    {135, "Slot %s is empty"},
    {136, "LastCartridgeDirectory"},
    {137, "VramTiming"},
    {138, "Region"},
    {139, "ModuleSoundEnable"},
    {140, "ColecoVision ROM file or zip archive (*.ROM *.ZIP)"},
    {141, "Choose a Cartridge"},
    {142, "%s holds several cartridge images. Which one should run?"},
    {143, "Screenshot saved: %s"},
    {144, "The screenshot could not be saved in %s."},
    {145, "Display"},
    {146, "ScreenshotBorder"},
    {147, "Scaling"},
    {148, "PixelAspect"},
    {149, "SmoothScaling"},
    {150, "CrtEffect"},
    {151, "Controller1Type"},
    {152, "Controller2Type"},
    {153, "SpinnerRate"},
    {154, "PrimaryExtraKeyMap"},
    {155, "SecondaryExtraKeyMap"},
    {156,
     "The EEPROM kept for this cartridge in %s cannot be used, and stays as it is; the "
     "cartridge starts with an erased EEPROM, which is not kept."},
};

}  // namespace

namespace StringTable {

std::string Get(int id) {
  for (const auto& [number, text] : kStrings) {
    if (number == id) return text;
  }
  return {};
}

std::string Load(int id, size_t capacity) {
  std::string text = Get(id);
  if (capacity == 0) return {};
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}

std::string Format(int id, const std::string& argument) {
  std::string text = Get(id);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace StringTable
