// SPDX-License-Identifier: MIT
#include "frontends/desktop/emulation_thread.h"

#include <pthread.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/session/emulation_session.h"
#include "frontends/desktop/time_controls.h"

namespace {

// How often a worker waiting for EmulationLock or an answer looks whether it is to stop.
constexpr auto kStopPoll = std::chrono::milliseconds(10);
constexpr auto kRewindStep =
    std::chrono::microseconds(1'000'000 / TimeControls::kRewindStepsPerSecond);

}  // namespace

EmulationThread::EmulationThread(EmulationSession& session, Client& client)
    : session(session), client(client) {
  connect(this, &EmulationThread::TrapPosted, this, &EmulationThread::ServePendingTrap,
          Qt::QueuedConnection);
}

EmulationThread::~EmulationThread() = default;

bool EmulationThread::StartWorker() {
  KeepRunning.store(1);
  workerDone.store(false);
  try {
    worker = std::thread([this] {
      workerId.store(std::this_thread::get_id());
      pthread_setname_np(pthread_self(), "zw-emulation");
      WorkerLoop();
      workerDone.store(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void EmulationThread::StartIdlePasses() {
  idleTimer = new QTimer(this);
  idleTimer->setInterval(0);
  connect(idleTimer, &QTimer::timeout, this, &EmulationThread::OnIdleTimer);
  idleTimer->start();
}

void EmulationThread::Stop() {
  if (idleTimer != nullptr) idleTimer->stop();
  if (!worker.joinable()) return;
  KeepRunning.store(0);
  wake.notify_all();
  released.notify_all();
  trapAnswered.notify_all();
  // The worker's waits all end on KeepRunning 0, also those for this thread (a dialog
  // holding EmulationLock, a box shown), so it ends within a pass.
  const auto deadline = Clock::now() + kStopWait;
  while (!workerDone.load() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!workerDone.load()) {
    std::fprintf(stderr, "zantorwin: the emulation thread did not end; leaving without it\n");
    client.SaveBeforeExit();
    std::_Exit(1);
  }
  worker.join();
}

void EmulationThread::WorkerLoop() {
  do {
    RunPass(true);
  } while (KeepRunning.load() != 0);
}

void EmulationThread::OnIdleTimer() {
  if (inIdlePass || client.InModalLoop() || QApplication::activeModalWidget() != nullptr) return;
  inIdlePass = true;
  RunPass(false);
  inIdlePass = false;
}

void EmulationThread::RunPass(bool onWorker) {
  if (!client.EmulationRunning()) {
    sliceDeadline = {};
    if (onWorker && !SleepUntil(Clock::now() + kIdleSleep)) return;
    // The render reads the machine: under the lock.
    if (!LockForPass(onWorker)) return;
    client.RepaintStill();
    emulationLock.unlock();
    return;
  }
  const auto asked = Clock::now();
  if (!LockForPass(onWorker)) return;
  // Paused while this pass waited for the lock (a Pause, then a load from a slot): the
  // next pass idles, and the loaded moment stays on the screen.
  if (!client.EmulationRunning()) {
    emulationLock.unlock();
    return;
  }
  if (client.Rewinding()) return RewindPass(onWorker);
  const bool heldUp = Clock::now() - asked > kCatchUpLimit;
  const Client::Slice slice = client.PrepareSlice();
  // Unpaced (fast-forward), the deadlines start again from the moment it ends.
  const auto deadline = slice.paced ? NextSliceDeadline(heldUp) : Clock::time_point{};
  if (!slice.paced) sliceDeadline = {};
  session.Run(slice.cycles);
  if (resetAfterSlice) {
    resetAfterSlice = false;
    session.Reset();
  }
  client.AfterSlice();
  // A slice that ran past its deadline waits not at all.
  if (slice.paced) SleepUntil(deadline);
  slicesRun.fetch_add(1);
  emulationLock.unlock();
}

// TimeControls::kRewindStepsPerSecond steps a second; the slices' deadlines start again
// from the moment the key is let go. Idle passes with the speed not locked step as often as
// the main loop comes back.
void EmulationThread::RewindPass(bool onWorker) {
  const auto start = Clock::now();
  sliceDeadline = {};
  const bool paced = client.RewindStep();
  emulationLock.unlock();
  if (onWorker || paced) SleepUntil(start + kRewindStep);
}

// EmulationLock for one pass. The worker gives way to a waiting user-interface thread (the
// mutex is not fair) and gives up once it is to stop: a dialog may hold the lock for as
// long as it is open, and for ever when the user-interface thread is gone.
bool EmulationThread::LockForPass(bool onWorker) {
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

// Slice deadlines lie kSlicePeriod apart from where the running emulation started, not
// kSlicePeriod after each slice's start: a late wake-up, which a busy machine makes longer,
// shortens the next wait instead of slowing the game. Too far behind (or after a wait for
// the lock, `heldUp`), the deadlines start again from now.
EmulationThread::Clock::time_point EmulationThread::NextSliceDeadline(bool heldUp) {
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
bool EmulationThread::SleepUntil(Clock::time_point deadline) {
  std::unique_lock lock(wakeMutex);
  return !wake.wait_until(lock, deadline, [this] { return KeepRunning.load() == 0; });
}

void EmulationThread::LockEmulation() {
  uiWaiting.fetch_add(1);
  // Polled, not waited on: a box the worker waits for is shown between the tries.
  while (!emulationLock.try_lock()) {
    ServePendingTrap();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  uiWaiting.fetch_sub(1);
}

void EmulationThread::UnlockEmulation() {
  emulationLock.unlock();
  released.notify_all();
}

int EmulationThread::AskTrap(const std::string& text) {
  // The worker's own id, not worker's: that is assigned while the worker already runs.
  const int answer = std::this_thread::get_id() == workerId.load() ? AskTrapOnUiThread(text)
                                                                   : client.ShowTrapBox(text);
  // Cancel resets when the slice is over, on this thread, which holds EmulationLock. A
  // Reset command posted to the user-interface thread would wait for the lock inside the
  // next box's event loop while the worker waits for that box; a reset here and now would
  // restart the cycle count, so a program that traps at once would never end its slice.
  if (answer == kButtonCancel) resetAfterSlice = true;
  return answer;
}

// On the worker, with EmulationLock held: the box is shown by the user-interface thread,
// from its event loop or from its wait for EmulationLock. Once stopping, every trap is
// answered OK: without a box, and without waiting for one that is shown, whose answer may
// never come.
int EmulationThread::AskTrapOnUiThread(const std::string& text) {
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

void EmulationThread::ServePendingTrap() {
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
  const int answer = client.ShowTrapBox(text);
  {
    std::lock_guard lock(trapMutex);
    if (pendingTrap) {
      pendingTrap->answered = true;
      pendingTrap->answer = answer;
    }
    trapAnswered.notify_all();
  }
}
