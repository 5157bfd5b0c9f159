// SPDX-License-Identifier: MIT
// The desktop program's emulation thread: runs the session it is given in slices, on a
// worker thread of its own or (MultiThreaded 0) from idle passes of the main loop, paces
// the slices to real time, keeps EmulationLock, and hands the invalid-instruction box
// (StringTable::kMsgInvalidInstruction) from the worker to the user-interface thread.
// What a pass does with the window's state comes through Client.
//
// Threads:
// - User-interface thread: the constructor, StartWorker, StartIdlePasses, Stop,
//   WorkerStarted, LockEmulation and UnlockEmulation, the idle passes (from the main loop only,
//   never from the event loop of a box or dialog, so that the emulation stands still while one is
//   open) and ServePendingTrap (through the queued TrapPosted).
// - Worker thread (WorkerLoop): the passes; each takes EmulationLock, giving way to a
//   waiting user-interface thread, and runs a slice, or a step back while rewinding, or a
//   repaint while the emulation stands still. The Client's pass operations run on it.
// - The thread in Run (the worker, or the user-interface thread in an idle pass): AskTrap
//   and ResetPending, from the session's trap callback. On the worker, AskTrap waits for
//   the user-interface thread to show the box; Cancel resets the machine at the end of
//   the slice, on the thread in Run.
// - Any thread: SlicesRun, SlicesBehind.
// Every wait of the worker (for EmulationLock, for an answer, for a deadline) ends once it
// is told to stop, so Stop never depends on the user-interface thread coming back from a
// dialog. Lock order: EmulationLock before the window's DisplayLock.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frontends/desktop/dialogs/message_boxes.h"

class EmulationSession;
class QTimer;

class EmulationThread : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kIdleSleep{55};
  static constexpr std::chrono::milliseconds kStopWait{2000};
  static constexpr std::chrono::milliseconds kSlicePeriod{10};
  // How far the emulation may fall behind its slice deadlines and still make the time up
  // with the next slices (their sound changes come a buffer or so late, which is not
  // heard); further behind, the deadlines start again from now and the time is lost.
  static constexpr std::chrono::milliseconds kCatchUpLimit{50};

  // What a pass does with the window's state. The pass operations run on the thread of the
  // pass; all but EmulationRunning under EmulationLock.
  class Client {
   public:
    struct Slice {
      bool paced = true;  // to real time: the pass waits for the slice's deadline
      uint32_t cycles = 0;
    };

    // Whether slices run: not paused and the application active.
    virtual bool EmulationRunning() = 0;
    // The picture while the emulation stands still.
    virtual void RepaintStill() = 0;
    // Before a slice: the input poll, then the slice's shape.
    virtual Slice PrepareSlice() = 0;
    // After a slice (and its reset after a Cancel): the rewind ring.
    virtual void AfterSlice() = 0;
    // Whether the rewind key is held, and one step back through the ring; true when the
    // steps keep real time.
    virtual bool Rewinding() = 0;
    virtual bool RewindStep() = 0;
    // User-interface thread: the invalid-instruction box, modal; its answer.
    virtual int ShowTrapBox(const std::string& text) = 0;
    // User-interface thread: whether a box or dialog of the window runs its event loop.
    virtual bool InModalLoop() = 0;
    // User-interface thread: the process is about to end without the worker.
    virtual void SaveBeforeExit() = 0;

   protected:
    ~Client() = default;
  };

  // Neither is owned; both must outlive the thread, which is stopped before they go.
  EmulationThread(EmulationSession& session, Client& client);
  ~EmulationThread() override;

  // The worker; false when the system refused a thread.
  bool StartWorker();
  // Passes from the main loop instead of the worker.
  void StartIdlePasses();
  // Ends the worker within kStopWait, whatever the user-interface thread holds or shows;
  // when it does not end, the process ends, the settings saved first (a thread cannot be
  // ended from outside). Stops the idle passes.
  void Stop();
  bool WorkerStarted() const { return worker.joinable(); }

  // Takes EmulationLock on the user-interface thread without starving behind the worker
  // and without deadlocking against an invalid-instruction box the worker waits for.
  void LockEmulation();
  void UnlockEmulation();

  // The invalid-instruction box for `text`, from the trap callback: shown here when this
  // is the user-interface thread, else handed to it. Cancel resets the machine when the
  // slice is over.
  int AskTrap(const std::string& text);
  // A Cancel is waiting for the end of the slice: the rest of it runs into the reset.
  bool ResetPending() const { return resetAfterSlice; }

  // Slices run so far by the worker or the idle passes.
  uint64_t SlicesRun() const { return slicesRun.load(); }
  // Times the running emulation fell more than kCatchUpLimit behind its slice deadlines
  // and started them again from the moment (not counting waits for EmulationLock).
  uint64_t SlicesBehind() const { return slicesBehind.load(); }

 Q_SIGNALS:
  // Emitted by the worker for a pending box; served through a queued connection made on
  // the user-interface thread, so that no object of ours crosses threads inside Qt's event
  // queue (which the thread checker cannot see).
  void TrapPosted();

 private:
  using Clock = std::chrono::steady_clock;

  // An invalid-instruction box waiting for the user-interface thread.
  struct TrapRequest {
    std::string text;
    bool shown = false;
    bool answered = false;
    int answer = kButtonOk;
  };

  void WorkerLoop();
  void OnIdleTimer();
  void RunPass(bool onWorker);
  // One step back, under EmulationLock (let go here), then the wait for the next step.
  void RewindPass(bool onWorker);
  bool LockForPass(bool onWorker);
  Clock::time_point NextSliceDeadline(bool heldUp);
  bool SleepUntil(Clock::time_point deadline);
  int AskTrapOnUiThread(const std::string& text);
  void ServePendingTrap();

  EmulationSession& session;
  Client& client;

  std::recursive_mutex emulationLock;
  std::atomic<int> uiWaiting{0};

  std::thread worker;
  std::atomic<std::thread::id> workerId{};
  std::atomic<bool> workerDone{false};
  // The worker's loop condition; cleared to stop it.
  std::atomic<uint32_t> KeepRunning{1};
  std::mutex wakeMutex;
  // Stopping, or the end of a sleep: the worker's sleeps wait on it.
  std::condition_variable wake;
  // EmulationLock let go by the user-interface thread: a waiting worker tries again.
  std::condition_variable released;
  // The deadline of the last slice run at real speed; none while idle or unpaced.
  Clock::time_point sliceDeadline{};

  QTimer* idleTimer = nullptr;
  bool inIdlePass = false;

  // A box was answered Cancel: reset when the slice ends. Thread in Run only.
  bool resetAfterSlice = false;
  std::mutex trapMutex;
  std::condition_variable trapAnswered;
  std::unique_ptr<TrapRequest> pendingTrap;

  std::atomic<uint64_t> slicesRun{0};
  std::atomic<uint64_t> slicesBehind{0};
};
