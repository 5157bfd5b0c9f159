// SPDX-License-Identifier: MIT
// The window's side of the emulation: start-up and shutdown, the frame and trap callbacks,
// and what a pass of the emulation thread does with the window's state.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "frontends/desktop/application.h"
#include "frontends/desktop/main_window.h"
#include "host/files/cartridge_archive.h"
#include "host/files/image_file.h"
#include "resources/string_table.h"

namespace {

constexpr size_t kPausedTextCapacity = 64;
constexpr size_t kTrapTextCapacity = 128;
constexpr size_t kCartridgeTextCapacity = 128;
constexpr int kEepromStoreMs = 1000;

}  // namespace

bool MainWindow::StartEmulation() {
  LoadSettings();
  if (display.CreateDisplay(false, BitsPerPixel.load()) != kDisplayOk) return false;
  // Without a device the machine makes no samples, and the sound is not available.
  if (audio.Open()) session.UseEmulatedTimeAudio(audio.GetSampleRate());
  if (!session.Initialize(MachineOptions())) return false;
  OfferFastForward();
  session.SetFrameCallback(&MainWindow::OnFrame, this);
  session.SetTrapCallback(&MainWindow::OnInvalidInstruction, this);

  FrameInfo info;
  info.size = kFrameInfoSize;
  machine.GetVideoProcessor().GetFrameInfo(&info);
  display.ResetSystemPalette();
  QVector<QRgb> hostPalette;
  QVector<QRgb> gdiPalette;
  if (display.CreateHostPalette(info.palette, info.paletteCount, &hostPalette, &gdiPalette) ==
      kDisplayOk) {
    for (int i = 0; i < int(kPaletteCount); ++i) {
      machine.GetVideoProcessor().SetColorMapEntry(
          static_cast<int8_t>(i), static_cast<uint8_t>(i + HostDisplay::kPaletteBase));
    }
  }

  if (machine.GetSoundControl().IsSoundAvailable() != 0) {
    machine.EnableSound(static_cast<int>(SoundEnabled));
    // The Sound page's stored values reach the generator at start-up too.
    ApplySoundLevels();
  } else {
    SoundEnabled = 0;
  }

  BootRomSearch search;
  search.places = BootRomPlaces();
  const BootRomResult bios = session.LoadBootRom(search);
  if (!bios.loaded) {
    // The no-boot-ROM message, then the place that failed and why; when COLECO.ROM is in
    // neither place, each of them.
    std::string text;
    if (messages.LoadText(StringTable::kMsgNoBootRom, text) == 0) return false;
    text += "\n";
    if (!bios.path.empty()) {
      text += "\n" + bios.path + ": " + bios.problem + ".";
    } else {
      for (const std::string& place : search.places) {
        const ImageData image = ReadImageFile(place, ConsoleMachine::kMaxBiosLength);
        text += "\n" + place + ": " + image.problem + ".";
      }
    }
    messages.ShowError(text);
    return false;
  }
  if (!CartridgePath().empty()) LoadCartridgeFile(CartridgePath());
  // A changed EEPROM reaches its file within a second or so.
  auto* eepromTimer = new QTimer(this);
  connect(eepromTimer, &QTimer::timeout, this, [this] {
    if (modalDepth == 0 && QApplication::activeModalWidget() == nullptr) StoreEeprom();
  });
  eepromTimer->start(kEepromStoreMs);

  PausedText = StringTable::Load(StringTable::kPausedText, kPausedTextCapacity);
  LockedSliceCycles = kLockedSliceCycles;

  bool idleDriven = MultiThreaded == 0;
  if (!idleDriven && !emulation.StartWorker()) {
    messages.ShowWarningId(StringTable::kMsgNoEmulationThread);
    idleDriven = true;
  }
  if (idleDriven) emulation.StartIdlePasses();
  ApplyStoredWindowMode();
  return true;
}

void MainWindow::ApplyStoredWindowMode() {
  switch (static_cast<int32_t>(displayMode.load())) {
    case 0: OnNormalSize(); break;
    case 1: OnDoubleSize(); break;
    case 2: OnCustomSize(); break;
    case 3:
      // The toggle from a window not in full screen yet: it leaves "full screen" for the
      // mode saved on entering it, Normal at start.
      OnFullScreen();
      break;
    default: break;
  }
}

bool MainWindow::StopEmulation() {
  emulation.Stop();
  StoreEeprom();
  StopMusicRecording();
  // The timer of Timer mode stops with it.
  SessionOptions stopped = MachineOptions();
  stopped.speedControl = NmiControlType::Fixed;
  session.SetOptions(stopped);
  session.SetFrameCallback(nullptr, nullptr);
  {
    std::lock_guard lock(displayLock);
    display.DestroyDisplay();
  }
  SaveSettings();
  return true;
}

bool MainWindow::EmulationRunning() {
  return AppActive.load() != 0 && Paused.load() == 0 && debugStopped.load() == 0;
}

void MainWindow::RepaintStill() {
  PresentFrame(true);
}

EmulationThread::Client::Slice MainWindow::PrepareSlice() {
  // Fast-forward runs unpaced.
  const bool paced = LockCPUSpeed != 0 && !timeControls.FastForwarding();
  // Ahead only at real speed under Fixed control, where a frame is a known number of cycles,
  // and not while the debugger watches: a breakpoint must stop the real timeline, not a
  // frame that is taken back.
  const MachineDebugger& debugger = session.Debugger();
  const bool watched =
      debugger.IsStepping() || debugger.IsStopped() ||
      std::any_of(debugger.GetBreakpoints().begin(), debugger.GetBreakpoints().end(),
                  [](const Breakpoint& breakpoint) { return breakpoint.enabled; });
  runAheadSlice = paced && !watched && runAhead.GetFrames() > 0 &&
                  session.GetOptions().speedControl == NmiControlType::Fixed;
  const Slice slice{paced, paced ? LockedSliceCycles : FreeSliceCycles};
  input.PollInput(machine.GetControllers(), slice.cycles, machine.GetLongestPeriod());
  return slice;
}

void MainWindow::AfterSlice() {
  if (session.Debugger().IsStopped() && debugStopped.exchange(1) == 0) Q_EMIT DebugStopPosted();
  timeControls.AfterSlice(machine, framesRun.load());
  sliceSamples.clear();
  session.TakeAudio(sliceSamples);
  audio.Queue(sliceSamples.data(), sliceSamples.size());
  if (runAheadSlice && realFrameEnded) runAhead.Run(session, &music);
  realFrameEnded = false;
}

int MainWindow::ShowTrapBox(const std::string& text) {
  ++modalDepth;
  const int answer = messages.ShowMessage(text, MessageKind::OkCancel);
  FinishModal();
  return answer;
}

bool MainWindow::InModalLoop() {
  return modalDepth > 0;
}

void MainWindow::SaveBeforeExit() {
  SaveSettings();
}

void MainWindow::ApplySoundLevels() {
  SoundControl& sound = machine.GetSoundControl();
  sound.SetVolumeLevel(static_cast<int>(VolumeLevel * 2));
  for (int channel = 0; channel < SoundGenerator::kChannels; ++channel) {
    sound.SetChannelEnabled(channel, (SoundChannelEnable >> channel) & 1);
  }
  sound.SetChannelEnabled(SoundControl::kModuleTones, ModuleSoundEnable & 1);
  sound.SetChannelEnabled(SoundControl::kModuleNoise, (ModuleSoundEnable >> 1) & 1);
}

void MainWindow::OnFrame(void* context) {
  auto* self = static_cast<MainWindow*>(context);
  if (self->runAhead.Ahead()) {
    if (self->runAhead.OnFrameAhead()) self->PresentFrame(true);
    return;
  }
  self->framesRun.fetch_add(1);
  const VideoProcessor::LostAccesses& lost = self->machine.GetVideoProcessor().GetLostAccesses();
  if (lost.count > 0 && !self->vramLossReported) {
    // For the program's developer: code that works in emulators and fails on the console.
    self->vramLossReported = true;
    std::fprintf(stderr,
                 "zantorwin: a VRAM access came too soon after the one before and was lost, as "
                 "the console loses it: the instruction at %04X, VRAM address %04X\n",
                 lost.firstPc, lost.firstAddress);
  }
  // Running ahead, the picture shown comes from the frames ahead, after the slice.
  if (self->runAheadSlice) {
    self->realFrameEnded = true;
    return;
  }
  if (self->timeControls.ShowFrame(std::chrono::steady_clock::now())) self->PresentFrame(true);
}

int MainWindow::OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t, void* context) {
  auto* self = static_cast<MainWindow*>(context);
  // After a Cancel, the rest of the slice is run into the reset: nothing more to ask.
  // Ahead, nothing is asked: the real timeline asks when it gets there.
  if (self->TrapInvalidOps == 0 || self->emulation.ResetPending() || self->runAhead.Ahead())
    return 0;
  const std::string format =
      StringTable::Load(StringTable::kMsgInvalidInstruction, kTrapTextCapacity);
  char text[kTrapTextCapacity + 16];
  std::snprintf(text, sizeof text, format.c_str(), opcode & 0xFF, address & 0xFFFF);
  return self->emulation.AskTrap(text);
}

// A zip archive with several images asks which one (a cancel loads nothing and says
// nothing); one it cannot use, or an image the machine refuses, shows the bad-cartridge
// message (kMsgBadCartridge) with the path, then why.
bool MainWindow::LoadCartridgeFile(const std::string& path) {
  std::string entry;
  if (IsZipArchivePath(path)) {
    const ArchiveImages listing = ListArchiveImages(path);
    if (listing.problem.empty() && listing.names.size() > 1) {
      if (askArchiveEntry) entry = askArchiveEntry(*this, path, listing.names);
      if (entry.empty()) return false;
    }
  }
  // The EEPROM of the cartridge going out, as it stands.
  StoreEeprom();
  const ImageData image = ReadCartridgeImage(path, entry, ConsoleMachine::kMaxCartridgeLength);
  if (image.data && session.LoadCartridgeData(image.data.get(), image.length)) {
    // The ring's states are the old cartridge's (the slots follow the session's digest).
    timeControls.Clear();
    std::string refused;
    if (!eeprom.Attach(machine.GetCartridgeBoard(), session.GetCartridgeDigest(), &refused)) {
      // Appended piece by piece: GCC 12 warns falsely on " " + string at -O3.
      std::string text = StringTable::Format(StringTable::kMsgEepromRefused, eeprom.GetFile());
      text += ' ';
      text += ProblemSentence(refused);
      messages.ShowWarning(text);
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) LastCartridgeDirectory = absolute.lexically_normal().parent_path().string();
    cartridgeName = std::filesystem::path(entry.empty() ? path : entry).stem().string();
    return true;
  }
  const std::string& problem = image.data ? machine.GetLoadProblem() : image.problem;
  std::string text = StringTable::Load(StringTable::kMsgBadCartridge, kCartridgeTextCapacity);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  // What was found, as the runner says it. Appended piece by piece: GCC 12 warns falsely on
  // " " + string at -O3.
  if (!problem.empty()) {
    text += ' ';
    text += ProblemSentence(problem);
  }
  messages.ShowError(text);
  return false;
}

void MainWindow::StoreEeprom() {
  // Only a cartridge with an EEPROM to keep takes the emulation's lock for it.
  if (eeprom.GetPath().empty()) return;
  LockEmulation();
  eeprom.Collect(machine.GetCartridgeBoard());
  UnlockEmulation();
  std::string problem;
  if (eeprom.Flush(&problem) || eepromProblemShown) return;
  // Said once; the bytes wait for the next try.
  eepromProblemShown = true;
  std::fprintf(stderr, "zantorwin: cannot write the cartridge's EEPROM to %s: %s\n",
               eeprom.GetPath().c_str(), problem.c_str());
}
