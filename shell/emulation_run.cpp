// The emulation run: start-up and shutdown, the worker thread and its pacing, the idle
// passes, the frame and trap callbacks.
#include <sys/prctl.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "display/display_widget.h"
#include "machine/image_file.h"
#include "resources/string_table.h"
#include "shell/application.h"
#include "shell/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSlicePeriod = std::chrono::milliseconds(10);
constexpr size_t kPausedTextCapacity = 64;
constexpr size_t kTrapTextCapacity = 128;
constexpr size_t kCartridgeTextCapacity = 128;

}  // namespace

bool MainWindow::StartEmulation() {
  LoadSettings();
  if (display.CreateDisplay(false, BitsPerPixel.load()) != kDisplayOk) return false;
  machine.SetSuperGameModule(SuperGameModule != 0);
  if (machine.Initialize() == 0) return false;
  machine.SetSpeedControl(static_cast<uint8_t>(NMIControlType & 0xFF), NMIFrequency);
  machine.SetFrameCallback(&MainWindow::OnFrame, this);
  machine.GetCpu().SetTrapCallback(&MainWindow::OnInvalidInstruction, this);

  FrameInfo info;
  info.size = kFrameInfoSize;
  machine.GetVideoDisplay().GetFrameInfo(&info);
  display.ResetSystemPalette();
  QVector<QRgb> hostPalette;
  QVector<QRgb> gdiPalette;
  if (display.CreateHostPalette(info.palette, info.paletteCount, &hostPalette, &gdiPalette) ==
      kDisplayOk) {
    for (int i = 0; i < int(kPaletteCount); ++i) {
      machine.GetVideoDisplay().SetColorMapEntry(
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

  const std::string bios = FindBootRom();
  if (machine.LoadBios(bios.c_str()) == 0) {
    messages.ShowErrorId(StringTable::kMsgNoBootRom);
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
        // The kernel may wake a sleeper up to 50 us late by default; the pacing sleeps to a
        // little before each deadline and spins the rest, so a precise wake-up is less spin.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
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
      // Not yet in full screen: the toggle ends in Normal, as a stored 3 always did.
      displayMode.store(DisplayMode::Normal);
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
    // The worker ends within a pass: its waits end early, and a message 41 it is waiting
    // for is answered OK here. The bound is a check, never reached.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStopWaitMs);
    bool late = false;
    while (!workerDone.load()) {
      if (!late && Clock::now() >= deadline) {
        late = true;
        std::fprintf(stderr, "zantorwin: the emulation thread is late\n");
      }
      ServePendingTrap(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    workerThread.join();
  }
  machine.SetSpeedControl(NmiControlType::Fixed, NMIFrequency);
  machine.SetFrameCallback(nullptr, nullptr);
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
  const auto lockForPass = [this, onWorker] {
    if (!onWorker) {
      LockEmulation();
      return;
    }
    // The mutex is not fair: a waiting user-interface thread goes first.
    while (uiWaiting.load() != 0 && KeepRunning.load() != 0) std::this_thread::yield();
    emulationLock.lock();
  };
  if (AppActive.load() == 0 || Paused.load() != 0) {
    if (onWorker && !SleepUnlessStopping(std::chrono::milliseconds(kIdleSleepMs))) return;
    // The render reads the machine: under the lock.
    lockForPass();
    PresentFrame(true);
    emulationLock.unlock();
    return;
  }
  lockForPass();
  input.PollInput(machine.GetControllers());
  if (LockCPUSpeed != 0) {
    const auto start = Clock::now();
    machine.Run(LockedSliceCycles);
    PaceUntil(start + kSlicePeriod);
  } else {
    machine.Run(FreeSliceCycles);
  }
  slicesRun.fetch_add(1);
  emulationLock.unlock();
}

// Sleeps to a little before the deadline and spins the rest, the margin following the
// sleep's measured overshoot; a slice that ran past its deadline waits not at all.
void MainWindow::PaceUntil(Clock::time_point deadline) {
  const auto wakeAt = deadline - paceMargin;
  if (Clock::now() < wakeAt) {
    {
      std::unique_lock lock(wakeMutex);
      wake.wait_until(lock, wakeAt, [this] { return KeepRunning.load() == 0; });
    }
    const auto late = Clock::now() - wakeAt;
    const auto target = std::chrono::duration_cast<std::chrono::nanoseconds>(late) * 3 / 2 +
                        std::chrono::microseconds(10);
    paceMargin = std::clamp<std::chrono::nanoseconds>((paceMargin * 7 + target) / 8,
                                                      std::chrono::microseconds(15),
                                                      std::chrono::microseconds(2000));
  }
  while (Clock::now() < deadline && KeepRunning.load() != 0) {
  }
}

bool MainWindow::SleepUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock lock(wakeMutex);
  return !wake.wait_for(lock, duration, [this] { return KeepRunning.load() == 0; });
}

void MainWindow::LockEmulation() {
  uiWaiting.fetch_add(1);
  // Polled, not waited on: a message 41 the worker waits for is shown between the tries.
  while (!emulationLock.try_lock()) {
    ServePendingTrap(false);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  uiWaiting.fetch_sub(1);
}

void MainWindow::UnlockEmulation() {
  emulationLock.unlock();
}

void MainWindow::ApplySoundLevels() {
  SoundControl& sound = machine.GetSoundControl();
  sound.SetVolumeLevel(static_cast<int>(VolumeLevel * 2));
  for (int channel = 0; channel < SoundGenerator::kChannels; ++channel) {
    sound.SetChannelEnabled(channel, (SoundChannelEnable >> channel) & 1);
  }
}

void MainWindow::OnFrame(void* context) {
  static_cast<MainWindow*>(context)->PresentFrame(true);
}

int MainWindow::OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t, void* context) {
  auto* self = static_cast<MainWindow*>(context);
  if (self->TrapInvalidOps == 0) return 0;
  const std::string format =
      StringTable::Load(StringTable::kMsgInvalidInstruction, kTrapTextCapacity);
  char text[kTrapTextCapacity + 16];
  std::snprintf(text, sizeof text, format.c_str(), opcode & 0xFF, address & 0xFFFF);
  int answer;
  // The worker's own id, not workerThread's: that is assigned while the worker already runs.
  if (std::this_thread::get_id() == self->workerId.load()) {
    answer = self->AskTrapOnUiThread(text);
  } else {
    answer = self->messages.ShowMessage(text, MessageKind::OkCancel);
  }
  if (answer != kButtonCancel) return answer;
  QMetaObject::invokeMethod(
      self, [self] { self->OnCommand(Command::kReset); }, Qt::QueuedConnection);
  return 1;
}

// On the worker, with EmulationLock held: the box is shown by the user-interface thread,
// from its event loop or from its wait for EmulationLock. Once the window is being
// destroyed every trap is answered OK without a box.
int MainWindow::AskTrapOnUiThread(const std::string& text) {
  std::unique_lock lock(trapMutex);
  if (KeepRunning.load() == 0) return kButtonOk;
  pendingTrap = std::make_unique<TrapRequest>();
  pendingTrap->text = text;
  QMetaObject::invokeMethod(
      this, [this] { ServePendingTrap(false); }, Qt::QueuedConnection);
  while (!pendingTrap->answered) {
    trapAnswered.wait_for(lock, std::chrono::milliseconds(10));
    if (KeepRunning.load() == 0 && !pendingTrap->shown) break;
  }
  const int answer = pendingTrap->answered ? pendingTrap->answer : kButtonOk;
  pendingTrap.reset();
  return answer;
}

void MainWindow::ServePendingTrap(bool answerOk) {
  std::string text;
  {
    std::lock_guard lock(trapMutex);
    if (!pendingTrap || pendingTrap->shown || pendingTrap->answered) return;
    if (answerOk || KeepRunning.load() == 0) {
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

bool MainWindow::LoadCartridgeFile(const std::string& path) {
  if (machine.LoadCartridge(path.c_str()) != 0) return true;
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
