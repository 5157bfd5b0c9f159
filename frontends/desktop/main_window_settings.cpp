// SPDX-License-Identifier: MIT
// The MainWindow's side of the settings: its fields to and from the stored values. The key
// maps and joystick sources are the host input's own, so a stored remap acts at once.
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"

namespace {

// Gathers the window's current settings into the stored form, with the key maps, joystick sources,
// controller types and spinner rate taken from the host input. SaveSettings writes the result out,
// and LoadSettings uses it as the starting point for reading, so a value the read leaves alone
// stays as it was. A new setting needs a line here and a matching one in LoadSettings, or it is
// lost in one direction.
StoredSettings FieldsOf(MainWindow& window) {
  StoredSettings stored;
  stored.DisplayMode = static_cast<int32_t>(window.displayMode.load());
  stored.CustomSize = window.CustomSize;
  stored.MultiThreaded = window.MultiThreaded;
  stored.LockCPUSpeed = window.LockCPUSpeed;
  stored.VideoRefreshRate = window.VideoRefreshRate.load();
  stored.NMIFrequency = window.NMIFrequency;
  stored.TrapInvalidOps = window.TrapInvalidOps;
  stored.NMIControlType = window.NMIControlType;
  stored.SoundEnabled = window.SoundEnabled;
  stored.SoundChannelEnable = window.SoundChannelEnable;
  stored.ModuleSoundEnable = window.ModuleSoundEnable;
  stored.VolumeLevel = window.VolumeLevel;
  stored.PrimaryKeyMap = window.Input().keyMaps[0];
  stored.SecondaryKeyMap = window.Input().keyMaps[1];
  stored.PrimaryJoyDevice = window.Input().joystickSources[0];
  stored.SecondaryJoyDevice = window.Input().joystickSources[1];
  stored.SpriteLimit = window.SpriteLimit;
  stored.SuperGameModule = window.SuperGameModule;
  stored.Rewind = window.Rewind;
  stored.LastCartridgeDirectory = window.LastCartridgeDirectory;
  stored.VramTiming = window.VramTiming;
  stored.Region = window.Region;
  stored.Scaling = window.Scaling;
  stored.PixelAspect = window.PixelAspect;
  stored.SmoothScaling = window.SmoothScaling;
  stored.CrtEffect = window.CrtEffect;
  stored.ScreenshotBorder = window.ScreenshotBorder;
  // Controller types are stored by name, not by number; LoadSettings turns the names back with
  // FindControllerType.
  stored.Controller1Type = ControllerTypeName(window.Input().controllerTypes[0]);
  stored.Controller2Type = ControllerTypeName(window.Input().controllerTypes[1]);
  stored.SpinnerRate = window.Input().spinnerRate;
  return stored;
}

}  // namespace

// Works on a copy: the current fields go in, the file's values are laid over them, the result is
// clamped, and only then do the fields change. StartEmulation runs this first, since the display's
// creation and MachineOptions both read the window's fields.
int MainWindow::LoadSettings() {
  StoredSettings stored = FieldsOf(*this);
  LoadSettingsFile(SettingsFilePath(), stored);
  // Must come before the copying below, which casts the display mode to its enum without a check
  // of its own.
  ClampLoadedSettings(stored);
  displayMode.store(static_cast<DisplayMode>(stored.DisplayMode));
  CustomSize = stored.CustomSize;
  MultiThreaded = stored.MultiThreaded;
  LockCPUSpeed = stored.LockCPUSpeed;
  VideoRefreshRate.store(stored.VideoRefreshRate);
  NMIFrequency = stored.NMIFrequency;
  TrapInvalidOps = stored.TrapInvalidOps;
  NMIControlType = stored.NMIControlType;
  SoundEnabled = stored.SoundEnabled;
  SoundChannelEnable = stored.SoundChannelEnable;
  ModuleSoundEnable = stored.ModuleSoundEnable;
  VolumeLevel = stored.VolumeLevel;
  input.keyMaps[0] = stored.PrimaryKeyMap;
  input.keyMaps[1] = stored.SecondaryKeyMap;
  input.joystickSources[0] = stored.PrimaryJoyDevice;
  input.joystickSources[1] = stored.SecondaryJoyDevice;
  SpriteLimit = stored.SpriteLimit;
  SuperGameModule = stored.SuperGameModule;
  Rewind = stored.Rewind;
  LastCartridgeDirectory = stored.LastCartridgeDirectory;
  VramTiming = stored.VramTiming;
  Region = stored.Region;
  Scaling = stored.Scaling;
  PixelAspect = stored.PixelAspect;
  SmoothScaling = stored.SmoothScaling;
  CrtEffect = stored.CrtEffect;
  ScreenshotBorder = stored.ScreenshotBorder;
  // Comes after the scaling, aspect, smoothing and effect fields are set, because it reads them
  // from the window and not from the stored copy.
  ApplyDisplayOptions();
  // Brought into range above: every name is a type's.
  input.controllerTypes = {
      FindControllerType(stored.Controller1Type).value_or(ControllerType::Hand),
      FindControllerType(stored.Controller2Type).value_or(ControllerType::Hand)};
  input.spinnerRate = stored.SpinnerRate;
  timeControls.SetEnabled(Rewind != 0);
  timeControls.SetFrameRate(NMIFrequency);
  return 1;
}

// Translates the window's numeric fields into session options and changes nothing itself; callers
// hand the result to the session, and StopEmulation first overrides the speed control in its copy.
// A control type above Dynamic falls back to Fixed.
SessionOptions MainWindow::MachineOptions() const {
  SessionOptions options;
  options.superGameModule = SuperGameModule != 0;
  options.spriteLimit = SpriteLimit != 0;
  // The stored mode is brought into range when the settings are read.
  options.speedControl = NMIControlType <= static_cast<uint32_t>(NmiControlType::Dynamic)
                             ? static_cast<NmiControlType>(NMIControlType)
                             : NmiControlType::Fixed;
  options.nmiFrequency = NMIFrequency;
  options.vramTiming = VramTiming != 0;
  options.region = Region != 0 ? VideoStandard::Pal : VideoStandard::Ntsc;
  // The default rate is the console's own frame: the PAL console's is 50.
  if (options.region == VideoStandard::Pal &&
      NMIFrequency == ConsoleMachine::kDefaultNmiFrequency) {
    // Only the default rate is replaced: a PAL console with any other NMIFrequency keeps that
    // rate. The field itself is untouched, so going back to NTSC gives the default again.
    options.nmiFrequency = ConsoleMachine::kPalNmiFrequency;
  }
  return options;
}

// The options go to the session first, because OfferFastForward reads back the speed control the
// session then reports.
void MainWindow::ApplyMachineOptions() {
  session.SetOptions(MachineOptions());
  OfferFastForward();
}

// What the machine runs, which may be Fixed where Timer was asked for and refused.
void MainWindow::OfferFastForward() {
  timeControls.SetFastForwardOffered(session.GetOptions().speedControl == NmiControlType::Fixed);
  UpdateMute();
}

// Does nothing until there is a display widget, so settings can be loaded before one exists; the
// fields keep the values for a later call.
void MainWindow::ApplyDisplayOptions() {
  if (displayWidget == nullptr) return;
  PictureOptions options;
  // The stored values are brought into range when the settings are read.
  options.scaling = static_cast<ScalingMode>(Scaling <= 2 ? Scaling : 0);
  options.consoleAspect = PixelAspect != 0;
  options.smooth = SmoothScaling != 0;
  // The leading :: picks the enum type, which the member of the same name hides here. Effects 0 to
  // 2 pass through, and a 3 would become 0.
  options.effect = static_cast<::CrtEffect>(CrtEffect <= 2 ? CrtEffect : 0);
  displayWidget->SetPictureOptions(options);
}

int MainWindow::SaveSettings() {
  SaveSettingsFile(SettingsFilePath(), FieldsOf(*this));
  return 1;
}
