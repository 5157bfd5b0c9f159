// The emulation run: start-up and shutdown, the worker thread and its pacing, the idle
// passes, the frame and trap callbacks.
#include <pthread.h>

#include <QApplication>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "frontends/desktop/application.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "host/files/image_file.h"
#include "resources/string_table.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPausedTextCapacity = 64;
constexpr size_t kTrapTextCapacity = 128;
constexpr size_t kCartridgeTextCapacity = 128;
// How often a worker waiting for EmulationLock or an answer looks whether it is to stop.
constexpr auto kStopPoll = std::chrono::milliseconds(10);

}  // namespace

bool MainWindow::StartEmulation() {
  LoadSettings();
  if (display.CreateDisplay(false, BitsPerPixel.load()) != kDisplayOk) return false;
  if (!session.Initialize(MachineOptions())) return false;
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
    // Message 29, then the place that failed and why; when COLECO.ROM is in neither place,
    // each of them.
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

  PausedText = StringTable::Load(StringTable::kPausedText, kPausedTextCapacity);
  LockedSliceCycles = kLockedSliceCycles;

  idleDriven = MultiThreaded == 0;
  if (!idleDriven) {
    KeepRunning.store(1);
    workerDone.store(false);
    try {
      workerThread = std::thread([this] {
        workerId.store(std::this_thread::get_id());
        pthread_setname_np(pthread_self(), "zw-emulation");
        WorkerLoop(&KeepRunning);
        workerDone.store(true);
      });
    } catch (const std::system_error&) {
      messages.ShowWarningId(StringTable::kMsgNoEmulationThread);
      idleDriven = true;
    }
  }
  if (idleDriven) {
    idleTimer = new QTimer(this);
    idleTimer->setInterval(0);
    connect(idleTimer, &QTimer::timeout, this, &MainWindow::OnIdleTimer);
    idleTimer->start();
  }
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
  if (idleTimer != nullptr) idleTimer->stop();
  if (workerThread.joinable()) {
    KeepRunning.store(0);
    wake.notify_all();
    released.notify_all();
    trapAnswered.notify_all();
    // The worker's waits all end on KeepRunning 0, also those for this thread (a dialog
    // holding EmulationLock, a message 41 shown), so it ends within a pass.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStopWaitMs);
    while (!workerDone.load() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!workerDone.load()) {
      // A thread cannot be ended from outside: the process ends, its settings saved.
      std::fprintf(stderr, "zantorwin: the emulation thread did not end; leaving without it\n");
      SaveSettings();
      std::_Exit(1);
    }
    workerThread.join();
  }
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

int MainWindow::WorkerLoop(const std::atomic<uint32_t>* condition) {
  do {
    RunPass(true);
  } while (condition->load() != 0);
  return 0;
}

bool MainWindow::OnIdle() {
  if (!idleDriven) return false;
  RunPass(false);
  return true;
}

// Idle passes run from the main loop only, never from a dialog's or a box's nested loop,
// so the emulation stands still while they are open.
void MainWindow::OnIdleTimer() {
  if (inIdlePass || modalDepth > 0 || QApplication::activeModalWidget() != nullptr) return;
  inIdlePass = true;
  OnIdle();
  inIdlePass = false;
}

void MainWindow::RunPass(bool onWorker) {
  if (AppActive.load() == 0 || Paused.load() != 0) {
    sliceDeadline = {};
    if (onWorker && !SleepUntil(Clock::now() + std::chrono::milliseconds(kIdleSleepMs))) return;
    // The render reads the machine: under the lock.
    if (!LockForPass(onWorker)) return;
    PresentFrame(true);
    emulationLock.unlock();
    return;
  }
  const auto asked = Clock::now();
  if (!LockForPass(onWorker)) return;
  // Paused while this pass waited for the lock (a Pause, then a load from a slot): the
  // next pass idles, and the loaded moment stays on the screen.
  if (AppActive.load() == 0 || Paused.load() != 0) {
    emulationLock.unlock();
    return;
  }
  if (timeControls.RewindHeld()) return RewindPass(onWorker);
  const bool heldUp = Clock::now() - asked > kCatchUpLimit;
  input.PollInput(machine.GetControllers());
  // Fast-forward runs unpaced; its deadlines start again from the moment it ends.
  const bool paced = LockCPUSpeed != 0 && !timeControls.FastForwarding();
  const auto deadline = paced ? NextSliceDeadline(heldUp) : Clock::time_point{};
  if (!paced) sliceDeadline = {};
  machine.Run(paced ? LockedSliceCycles : FreeSliceCycles);
  if (resetAfterSlice) {
    resetAfterSlice = false;
    machine.Reset();
  }
  timeControls.AfterSlice(machine, framesRun.load());
  // A slice that ran past its deadline waits not at all.
  if (paced) SleepUntil(deadline);
  slicesRun.fetch_add(1);
  emulationLock.unlock();
}

// EmulationLock for one pass. The worker gives way to a waiting user-interface thread (the
// mutex is not fair) and gives up once it is to stop: a dialog may hold the lock for as
// long as it is open, and for ever when the user-interface thread is gone.
bool MainWindow::LockForPass(bool onWorker) {
  if (!onWorker) {
    LockEmulation();
    return true;
  }
  while (uiWaiting.load() != 0) {
    if (KeepRunning.load() == 0) return false;
    std::this_thread::yield();
  }
  while (!emulationLock.try_lock()) {
    if (KeepRunning.load() == 0) return false;
    // Woken when the user-interface thread lets go, or to stop; the bound covers a wake-up
    // that came between the try and the wait.
    std::unique_lock lock(wakeMutex);
    released.wait_for(lock, kStopPoll);
  }
  return true;
}

// Slice deadlines lie 10 ms apart from where the running emulation started, not 10 ms after
// each slice's start: a late wake-up, which a busy machine makes longer, shortens the next
// wait instead of slowing the game. Too far behind (or after a wait for the lock, `heldUp`),
// the deadlines start again from now.
Clock::time_point MainWindow::NextSliceDeadline(bool heldUp) {
  const auto now = Clock::now();
  const bool running = sliceDeadline != Clock::time_point{};
  if (!running || heldUp || now - sliceDeadline > kCatchUpLimit) {
    if (running && !heldUp) slicesBehind.fetch_add(1);
    sliceDeadline = now;
  }
  sliceDeadline += kSlicePeriod;
  return sliceDeadline;
}

// Sleeps to an absolute deadline, without spinning: false when woken to stop.
bool MainWindow::SleepUntil(Clock::time_point deadline) {
  std::unique_lock lock(wakeMutex);
  return !wake.wait_until(lock, deadline, [this] { return KeepRunning.load() == 0; });
}

void MainWindow::LockEmulation() {
  uiWaiting.fetch_add(1);
  // Polled, not waited on: a message 41 the worker waits for is shown between the tries.
  while (!emulationLock.try_lock()) {
    ServePendingTrap();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  uiWaiting.fetch_sub(1);
}

void MainWindow::UnlockEmulation() {
  emulationLock.unlock();
  released.notify_all();
}

void MainWindow::ApplySoundLevels() {
  SoundControl& sound = machine.GetSoundControl();
  sound.SetVolumeLevel(static_cast<int>(VolumeLevel * 2));
  for (int channel = 0; channel < SoundGenerator::kChannels; ++channel) {
    sound.SetChannelEnabled(channel, (SoundChannelEnable >> channel) & 1);
  }
}

void MainWindow::OnFrame(void* context) {
  auto* self = static_cast<MainWindow*>(context);
  self->framesRun.fetch_add(1);
  if (self->timeControls.ShowFrame(Clock::now())) self->PresentFrame(true);
}

int MainWindow::OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t, void* context) {
  auto* self = static_cast<MainWindow*>(context);
  // After a Cancel, the rest of the slice is run into the reset: nothing more to ask.
  if (self->TrapInvalidOps == 0 || self->resetAfterSlice) return 0;
  const std::string format =
      StringTable::Load(StringTable::kMsgInvalidInstruction, kTrapTextCapacity);
  char text[kTrapTextCapacity + 16];
  std::snprintf(text, sizeof text, format.c_str(), opcode & 0xFF, address & 0xFFFF);
  int answer;
  // The worker's own id, not workerThread's: that is assigned while the worker already runs.
  if (std::this_thread::get_id() == self->workerId.load()) {
    answer = self->AskTrapOnUiThread(text);
  } else {
    ++self->modalDepth;
    answer = self->messages.ShowMessage(text, MessageKind::OkCancel);
    self->FinishModal();
  }
  // Cancel resets when the slice is over, on this thread, which holds EmulationLock. A
  // Reset command posted to the user-interface thread would wait for the lock inside the
  // next box's event loop while the worker waits for that box; a reset here and now would
  // restart the cycle count, so a program that traps at once would never end its slice.
  if (answer == kButtonCancel) self->resetAfterSlice = true;
  return answer;
}

// On the worker, with EmulationLock held: the box is shown by the user-interface thread,
// from its event loop or from its wait for EmulationLock. Once the window is being
// destroyed every trap is answered OK: without a box, and without waiting for one that is
// shown, whose answer may never come.
int MainWindow::AskTrapOnUiThread(const std::string& text) {
  std::unique_lock lock(trapMutex);
  if (KeepRunning.load() == 0) return kButtonOk;
  pendingTrap = std::make_unique<TrapRequest>();
  pendingTrap->text = text;
  Q_EMIT TrapPosted();
  while (!pendingTrap->answered && KeepRunning.load() != 0) {
    trapAnswered.wait_for(lock, kStopPoll);
  }
  const int answer = pendingTrap->answered ? pendingTrap->answer : kButtonOk;
  pendingTrap.reset();
  return answer;
}

void MainWindow::ServePendingTrap() {
  std::string text;
  {
    std::lock_guard lock(trapMutex);
    if (!pendingTrap || pendingTrap->shown || pendingTrap->answered) return;
    if (KeepRunning.load() == 0) {
      pendingTrap->answered = true;
      pendingTrap->answer = kButtonOk;
      trapAnswered.notify_all();
      return;
    }
    pendingTrap->shown = true;
    text = pendingTrap->text;
  }
  ++modalDepth;
  const int answer = messages.ShowMessage(text, MessageKind::OkCancel);
  {
    std::lock_guard lock(trapMutex);
    if (pendingTrap) {
      pendingTrap->answered = true;
      pendingTrap->answer = answer;
    }
    trapAnswered.notify_all();
  }
  FinishModal();
}

// Message 25 with the path, then why the machine refused the file.
bool MainWindow::LoadCartridgeFile(const std::string& path) {
  if (session.LoadCartridgeFile(path)) {
    // The slots follow the cartridge; the ring's states are the old one's.
    cartridgeDigest = DigestOfCartridge(machine);
    hasCartridge = true;
    timeControls.Clear();
    return true;
  }
  std::string text = StringTable::Load(StringTable::kMsgBadCartridge, kCartridgeTextCapacity);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  // What was found, as the runner says it. Appended piece by piece: GCC 12 warns falsely on
  // " " + string at -O3.
  if (!machine.GetLoadProblem().empty()) {
    text += ' ';
    text += ProblemSentence(machine.GetLoadProblem());
  }
  messages.ShowError(text);
  return false;
}
