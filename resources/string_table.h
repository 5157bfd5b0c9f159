// SPDX-License-Identifier: MIT
// The system's user-visible texts, by number. Every text a user sees comes from here;
// "\n" in a text is a line break.
#pragma once

#include <string>

namespace StringTable {

// Message and text numbers, named once so callers read without the table beside them.
inline constexpr int kClassName = 1;                // "Zantor_Win32"
inline constexpr int kCaptionWindows95 = 3;         // "ZantorWin 97 - Windows 95"
inline constexpr int kCaptionWindowsNt = 4;         // "ZantorWin 97 - Windows NT4.0"
inline constexpr int kCaptionLinux = 5;             // "ZantorWin 97 - Linux"
inline constexpr int kMsgNoMainWindow = 7;          // "Unable to create main window."
inline constexpr int kMsgNoEmulationThread = 16;    // "Unable to create console emulation ..."
inline constexpr int kOpenFilterName = 20;          // "ColecoVision ROM file (*.ROM)"
inline constexpr int kOpenFilterPattern = 21;       // "*.ROM"
inline constexpr int kOpenDefaultName = 22;         // "cart.rom"
inline constexpr int kOpenTitle = 23;               // "Open ColecoVision Cartridge ROM"
inline constexpr int kOpenDefaultExtension = 24;    // ".rom"
inline constexpr int kMsgBadCartridge = 25;         // "%s is not a valid ColecoVision ..."
inline constexpr int kMsgCooperativeLevel = 27;     // "Unable to prepare the main window ..."
inline constexpr int kMsgUnsupportedPlatform = 28;  // "ZantorWin 97 requries Windows 95 ..."
inline constexpr int kMsgNoBootRom = 29;       // "Unable to locate and open ... (COLECO.ROM)..."
inline constexpr int kMsgDisplayCreate = 30;   // "Unable to create the display ..."
inline constexpr int kMsgNoAccelerators = 31;  // "Unable to load keyboard accelerator table..."
inline constexpr int kMsgDisplayMode = 32;     // "... the full-screen display mode."
inline constexpr int kMsgPrimarySurface = 33;  // "... the visible surface of the display."
inline constexpr int kMsgBackBuffer = 34;      // "... the back buffer of the full-screen ..."
inline constexpr int kMsgFrameSurface = 35;    // "... the 272 x 208 frame surface ..."
inline constexpr int kMsgClipperCreate = 36;   // "... the clipping region of the main window."
inline constexpr int kMsgClipperWindow = 37;   // "... the clipping region to the main window."
inline constexpr int kMsgClipperAttach = 38;   // "... the clipping region to the visible ..."
inline constexpr int kPausedText = 39;         // "Zantor Paused"
inline constexpr int kMsgInvalidInstruction = 41;  // "Invalid Z80 instruction encountered: ..."
inline constexpr int kSheetCaption = 42;           // "ZantorWin 97 Properties"
inline constexpr int kPageEmulation = 43;          // "Emulation"
inline constexpr int kPageSound = 44;              // "Sound"
inline constexpr int kPageInputDevices = 45;       // "Input Devices"
inline constexpr int kMsgSameJoystick = 61;        // "Both primary and secondary ... joystick ..."
inline constexpr int kMsgKeyInBoth = 62;         // "The \"%s\" keyboard key is mapped for both ..."
inline constexpr int kMsgNoMemory = 63;          // "Memory allocation failure."
inline constexpr int kMsgButtonInBoth = 64;      // "\"Joystick %d, Button %d\" is mapped for both"
inline constexpr int kMsgKeyTwice = 65;          // "The \"%s\" keyboard key is mapped twice ..."
inline constexpr int kPrimaryName = 66;          // "Primary"
inline constexpr int kSecondaryName = 67;        // "Secondary"
inline constexpr int kMsgButtonTwice = 68;       // "\"Joystick %d, Button %d\" is mapped twice"
inline constexpr int kFileExtension = 69;        // ".rom"
inline constexpr int kSettingsParentKey = 70;    // "Software\By Kestrane\ZantorWin"
inline constexpr int kFileTypeName = 71;         // "ColecoVision.Game.ROM"
inline constexpr int kFileTypeDescription = 72;  // "ColecoVision Game ROM"
inline constexpr int kMsgOfferAssociation = 73;  // "If you want, ZantorWin 97 can register ..."
inline constexpr int kClassesKeyFormat = 74;     // "Software\Classes\%s"
inline constexpr int kProductDescription = 75;   // "ColecoVision emulator for the Linux desktop"
inline constexpr int kMsgAssociationFailed = 76;  // "Unable to update the desktop's file ..."
inline constexpr int kShellOpenSuffix = 81;       // "\Shell\Open"
inline constexpr int kOpenVerb = 82;              // "&Run"
inline constexpr int kDefaultIconSuffix = 83;     // "\DefaultIcon"
inline constexpr int kOpenCommandSuffix = 84;     // "\Shell\Open\Command"
inline constexpr int kIconIndexSuffix = 85;       // ",1"
inline constexpr int kOpenCommandArgument = 86;   // " \"%1\""
inline constexpr int kSettingsVersionKey = 87;    // "\97.2.00"
inline constexpr int kValueMultiThreaded = 88;
inline constexpr int kValueLockCpuSpeed = 89;
inline constexpr int kValueVideoRefreshRate = 90;
inline constexpr int kValueNmiFrequency = 91;
inline constexpr int kValueTrapInvalidOps = 92;
inline constexpr int kValueNmiControlType = 93;
inline constexpr int kValueSoundEnabled = 94;
inline constexpr int kValueSoundChannelEnable = 95;
inline constexpr int kValueVolumeLevel = 96;
inline constexpr int kValuePrimaryKeyMap = 97;
inline constexpr int kValueSecondaryKeyMap = 98;
inline constexpr int kValuePrimaryJoyDevice = 99;
inline constexpr int kValueSecondaryJoyDevice = 100;
inline constexpr int kValueCustomSize = 102;
inline constexpr int kValueDisplayMode = 103;
inline constexpr int kKeyPrompt = 104;        // "Press desired key..."
inline constexpr int kKeyCaptureTitle = 105;  // "Keyboard Key Detection"
inline constexpr int kValueSuperGameModule = 120;
inline constexpr int kValueRewind = 130;
inline constexpr int kMsgStateNotSaved = 131;   // "The state could not be saved in slot %s: ..."
inline constexpr int kMsgStateNotLoaded = 132;  // "The state of slot %s could not be loaded: ..."
inline constexpr int kNoteStateSaved = 133;     // "State saved to slot %s"
inline constexpr int kNoteStateLoaded = 134;    // "Slot %s loaded"
inline constexpr int kNoteSlotEmpty = 135;      // "Slot %s is empty"
inline constexpr int kValueLastCartridgeDirectory = 136;
inline constexpr int kValueVramTiming = 137;
inline constexpr int kValueRegion = 138;
inline constexpr int kValueModuleSoundEnable = 139;
inline constexpr int kOpenFilterWithArchives = 140;  // "ColecoVision ROM file or zip ..."
inline constexpr int kArchiveChooserTitle = 141;     // "Choose a Cartridge"
inline constexpr int kArchiveChooserPrompt = 142;    // "%s holds several cartridge images. ..."
inline constexpr int kNoteScreenshotSaved = 143;     // "Screenshot saved: %s"
inline constexpr int kMsgScreenshotNotSaved = 144;   // "The screenshot could not be saved ..."
inline constexpr int kPageDisplay = 145;             // "Display"
inline constexpr int kValueScreenshotBorder = 146;
inline constexpr int kValueScaling = 147;
inline constexpr int kValuePixelAspect = 148;
inline constexpr int kValueSmoothScaling = 149;
inline constexpr int kValueCrtEffect = 150;
inline constexpr int kValueController1Type = 151;
inline constexpr int kValueController2Type = 152;
inline constexpr int kValueSpinnerRate = 153;
inline constexpr int kValuePrimaryExtraKeyMap = 154;
inline constexpr int kValueSecondaryExtraKeyMap = 155;
inline constexpr int kMsgEepromRefused = 156;  // "The EEPROM kept for this cartridge in %s ..."

// The text with the given number; empty when there is none.
std::string Get(int id);
// The text cut to `capacity` - 1 characters, as a load into a buffer of that size.
std::string Load(int id, size_t capacity);
// The text with its single "%s" replaced by `argument`.
std::string Format(int id, const std::string& argument);

}  // namespace StringTable
