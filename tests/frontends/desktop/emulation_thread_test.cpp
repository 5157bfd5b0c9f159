// SPDX-License-Identifier: MIT
// EmulationThread with a fake client in the window's place: the worker giving way to the
// user-interface thread, the invalid-instruction box handed over from the worker and the
// reset after a Cancel, the stop bounded whatever the user-interface thread holds or shows,
// the count of slices fallen behind, the rates of the passes that do not run slices, and
// the rule that idle passes run from the main loop only. Run under ThreadSanitizer too.
#include "frontends/desktop/emulation_thread.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/session/emulation_session.h"
#include "frontends/desktop/time_controls.h"
#include "host/files/file_images.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the window does in a pass, counted. The pass operations run on the thread of the
// pass; the box and the modal state on the user-interface thread (this one).
class FakeClient : public EmulationThread::Client {
 public:
  static constexpr uint32_t kCycles = 3580;

  bool EmulationRunning() override { return running.load(); }
  void RepaintStill() override { stills.fetch_add(1); }
  Slice PrepareSlice() override {
    if (beforeSlice) beforeSlice();
    return {paced.load(), kCycles};
  }
  void AfterSlice() override {
    if (afterSlice) afterSlice();
  }
  bool Rewinding() override { return rewinding.load(); }
  bool RewindStep() override {
    steps.fetch_add(1);
    return true;
  }
  int ShowTrapBox(const std::string& text) override {
    boxes.push_back(text);
    if (onBox) onBox();
    // A real box runs an event loop of its own until it is answered.
    if (boxLoopMs > 0) {
      QEventLoop loop;
      QTimer::singleShot(boxLoopMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return answer;
  }
  bool InModalLoop() override { return modal; }
  // Never reached: the process would end right after it.
  void SaveBeforeExit() override {}

  std::atomic<bool> running{true};
  std::atomic<bool> paced{true};
  std::atomic<bool> rewinding{false};
  std::atomic<int> stills{0};
  std::atomic<int> steps{0};
  // Under EmulationLock on the thread of the pass; set before the passes start.
  std::function<void()> beforeSlice;
  std::function<void()> afterSlice;
  // User-interface thread.
  std::vector<std::string> boxes;
  std::function<void()> onBox;
  int answer = kButtonOk;
  int boxLoopMs = 0;
  bool modal = false;
};

// Waits without running the event loop, so that nothing queued is delivered meanwhile.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class EmulationThreadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Initialize());
    BootRomSearch search;
    search.places = {ZW_BIN_DIR "/COLECO.ROM"};
    ASSERT_TRUE(session.LoadBootRom(search).loaded);
  }
  void TearDown() override { thread.Stop(); }

  bool SlicesRunOn(uint64_t more) {
    const uint64_t from = thread.SlicesRun();
    return WaitFor([&] { return thread.SlicesRun() >= from + more; });
  }

  FileImages images;
  EmulationSession session{&images};
  FakeClient client;
  EmulationThread thread{session, client};
};

// A paced pass holds the lock through its wait for the deadline and the next pass takes it
// again at once; the mutex is not fair, so only the worker's giving way lets this thread in
// within a slice or so. While it holds the lock no slice runs.
TEST_F(EmulationThreadTest, TheWorkerGivesWayToTheUserInterfaceThread) {
  ASSERT_TRUE(thread.StartWorker());
  ASSERT_TRUE(SlicesRunOn(10));
  HangGuard guard("EmulationLock taken beside an unpaced worker");
  for (int round = 0; round < 50; ++round) {
    const auto asked = Clock::now();
    thread.LockEmulation();
    EXPECT_LT(Clock::now() - asked, 10 * EmulationThread::kSlicePeriod) << round;
    const uint64_t slices = thread.SlicesRun();
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(thread.SlicesRun(), slices) << round;
    thread.UnlockEmulation();
    ASSERT_TRUE(SpinUntil([&] { return thread.SlicesRun() > slices; }));
  }
}

// The box the worker asks for is shown by this thread, from its event loop (the queued
// signal) or from its wait for EmulationLock; Cancel resets the machine once the slice has
// run, and the slices then go on.
class EmulationThreadBox : public EmulationThreadTest, public testing::WithParamInterface<bool> {};

TEST_P(EmulationThreadBox, IsShownHereAndCancelResetsWhenTheSliceEnds) {
  const bool fromLockWait = GetParam();
  client.answer = kButtonCancel;
  std::atomic<bool> ask{true};
  std::atomic<int> answer{0};
  std::atomic<bool> pendingInSlice{false};
  std::atomic<bool> pendingAfterSlice{true};
  std::atomic<uint32_t> cyclesAfterSlice{~0u};
  std::atomic<bool> sliceEnded{false};
  bool asking = false;  // the worker's only
  client.beforeSlice = [&] {
    asking = ask.exchange(false);
    if (!asking) return;
    answer = thread.AskTrap("Invalid instruction");
    pendingInSlice = thread.ResetPending();
  };
  client.afterSlice = [&] {
    if (!asking) return;
    pendingAfterSlice = thread.ResetPending();
    cyclesAfterSlice = session.Machine().GetCpu().GetCycleCounter();
    sliceEnded = true;
  };
  ASSERT_TRUE(thread.StartWorker());
  HangGuard guard("a box asked for by the worker");
  if (fromLockWait) {
    ASSERT_TRUE(SpinUntil([&] { return !ask.load(); }));
    thread.LockEmulation();
    EXPECT_TRUE(sliceEnded.load());
    thread.UnlockEmulation();
  } else {
    ASSERT_TRUE(WaitFor([&] { return sliceEnded.load(); }));
  }
  EXPECT_EQ(client.boxes, std::vector<std::string>{"Invalid instruction"});
  EXPECT_EQ(answer.load(), kButtonCancel);
  EXPECT_TRUE(pendingInSlice.load());
  EXPECT_FALSE(pendingAfterSlice.load());
  // The reset came after the slice's cycles, which would have left the counter at them.
  EXPECT_EQ(cyclesAfterSlice.load(), 0u);
  ASSERT_TRUE(SlicesRunOn(3));
}

INSTANTIATE_TEST_SUITE_P(Served, EmulationThreadBox, testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "FromTheLockWait" : "FromTheEventLoop");
                         });

// Stopped while this thread holds EmulationLock, while a box the worker waits for is not
// yet shown, and from inside the box itself: the worker ends within a pass (the fallback
// would end the test binary). A box not yet shown never is, and is answered OK.
enum class Holding { Lock, PendingBox, ShownBox };

class EmulationThreadStop : public EmulationThreadTest,
                            public testing::WithParamInterface<Holding> {};

TEST_P(EmulationThreadStop, EndsTheWorkerWhateverThisThreadHoldsOrShows) {
  const Holding holding = GetParam();
  std::atomic<bool> ask{holding != Holding::Lock};
  std::atomic<int> answer{0};
  client.beforeSlice = [&] {
    if (ask.exchange(false)) answer = thread.AskTrap("Invalid instruction");
  };
  Clock::duration stopping{};
  const auto stop = [&] {
    const auto start = Clock::now();
    thread.Stop();
    stopping = Clock::now() - start;
  };
  client.onBox = stop;
  ASSERT_TRUE(thread.StartWorker());
  ASSERT_TRUE(SpinUntil([&] { return thread.SlicesRun() > 0 || !ask.load(); }));
  HangGuard guard("the stop");
  switch (holding) {
    case Holding::Lock:
      thread.LockEmulation();
      std::this_thread::sleep_for(30ms);  // the worker waits for the lock by now
      stop();
      thread.UnlockEmulation();
      break;
    case Holding::PendingBox:
      ASSERT_TRUE(SpinUntil([&] { return !ask.load(); }));
      std::this_thread::sleep_for(30ms);
      stop();
      QTest::qWait(20);  // the queued request finds nothing to show
      EXPECT_TRUE(client.boxes.empty());
      EXPECT_EQ(answer.load(), kButtonOk);
      break;
    case Holding::ShownBox:
      ASSERT_TRUE(WaitFor([&] { return !client.boxes.empty(); }));
      EXPECT_EQ(answer.load(), kButtonOk);
      break;
  }
  EXPECT_FALSE(thread.WorkerStarted());
  EXPECT_LT(stopping, EmulationThread::kStopWait / 4);
}

INSTANTIATE_TEST_SUITE_P(While, EmulationThreadStop,
                         testing::Values(Holding::Lock, Holding::PendingBox, Holding::ShownBox),
                         [](const auto& info) {
                           switch (info.param) {
                             case Holding::Lock: return std::string("HoldingTheLock");
                             case Holding::PendingBox: return std::string("ABoxPending");
                             case Holding::ShownBox: return std::string("InsideTheBox");
                           }
                           return std::string();
                         });

// A slice that starts more than kCatchUpLimit after its deadline is counted, once, and its
// deadlines start again; a wait of the same length for EmulationLock is not counted.
TEST_F(EmulationThreadTest, FallingBehindIsCountedOnceAndAWaitForTheLockIsNot) {
  std::atomic<bool> stall{false};
  client.beforeSlice = [&] {
    if (stall.exchange(false)) std::this_thread::sleep_for(3 * EmulationThread::kCatchUpLimit);
  };
  ASSERT_TRUE(thread.StartWorker());
  ASSERT_TRUE(SlicesRunOn(5));
  const uint64_t behind = thread.SlicesBehind();
  thread.LockEmulation();
  std::this_thread::sleep_for(3 * EmulationThread::kCatchUpLimit);
  thread.UnlockEmulation();
  ASSERT_TRUE(SlicesRunOn(10));
  EXPECT_EQ(thread.SlicesBehind(), behind);
  stall = true;
  ASSERT_TRUE(SlicesRunOn(10));
  EXPECT_EQ(thread.SlicesBehind(), behind + 1);
}

// The passes that run no slice keep their own pace on the worker instead of spinning:
// rewind steps kRewindStepsPerSecond a second, the still picture once every kIdleSleep.
struct StillCase {
  const char* name;
  bool rewinding;
  bool running;
  double perSecond;
};

void PrintTo(const StillCase& still, std::ostream* out) {
  *out << still.name;
}

class EmulationThreadStill : public EmulationThreadTest,
                             public testing::WithParamInterface<StillCase> {};

TEST_P(EmulationThreadStill, KeepsItsPaceAndRunsNoSlice) {
  client.rewinding = GetParam().rewinding;
  client.running = GetParam().running;
  std::atomic<int>& counted = GetParam().rewinding ? client.steps : client.stills;
  ASSERT_TRUE(thread.StartWorker());
  ASSERT_TRUE(WaitFor([&] { return counted.load() > 0; }));
  const int from = counted.load();
  const auto start = Clock::now();
  QTest::qWait(500);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double perSecond = (counted.load() - from) / seconds;
  // A loaded host wakes the worker late, never early.
  EXPECT_GE(perSecond, 0.5 * GetParam().perSecond);
  EXPECT_LE(perSecond, 1.1 * GetParam().perSecond);
  EXPECT_EQ(thread.SlicesRun(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Passes, EmulationThreadStill,
                         testing::Values(StillCase{"Rewinding", true, true,
                                                   TimeControls::kRewindStepsPerSecond},
                                         StillCase{"StandingStill", false, false,
                                                   1000.0 / EmulationThread::kIdleSleep.count()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Idle passes run from the main loop, not while the window or Qt has a modal loop open, and
// not from the loop of a box that a pass itself shows.
TEST_F(EmulationThreadTest, IdlePassesRunFromTheMainLoopOnly) {
  client.paced = false;
  client.boxLoopMs = 50;
  std::atomic<bool> ask{false};
  uint64_t slicesInBox = ~0ull;
  client.beforeSlice = [&] {
    if (!ask.exchange(false)) return;
    const uint64_t before = thread.SlicesRun();
    thread.AskTrap("Invalid instruction");
    slicesInBox = thread.SlicesRun() - before;
  };
  thread.StartIdlePasses();
  EXPECT_FALSE(thread.WorkerStarted());
  ASSERT_TRUE(SlicesRunOn(10));
  const auto standsStill = [&] {
    const uint64_t slices = thread.SlicesRun();
    QTest::qWait(50);
    return thread.SlicesRun() == slices;
  };
  client.modal = true;
  EXPECT_TRUE(standsStill()) << "the window's box or dialog open";
  client.modal = false;
  {
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    EXPECT_TRUE(standsStill()) << "a modal dialog open";
  }
  ASSERT_TRUE(SlicesRunOn(10));
  ask = true;
  ASSERT_TRUE(WaitFor([&] { return !client.boxes.empty() && slicesInBox != ~0ull; }));
  EXPECT_EQ(slicesInBox, 0u);
  ASSERT_TRUE(SlicesRunOn(10));
}

}  // namespace
