// SPDX-License-Identifier: MIT
#include "core/machine/console_machine.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Without host services there is no clock and no timer: Timer mode cannot start and
// Dynamic mode never measures.
class NoTimerServices : public TimerServices {
 public:
  uint32_t GetTickCount() override { return 0; }
  bool BeginPeriod() override { return false; }
  void EndPeriod() override {}
  uint32_t StartPeriodicTimer(uint32_t, TimerTick, void*) override { return 0; }
  void KillTimer(uint32_t) override {}
};

NoTimerServices noTimerServices;

}  // namespace

ConsoleMachine::ConsoleMachine(TimerServices* services)
    : timerServices(services != nullptr ? services : &noTimerServices) {}

ConsoleMachine::~ConsoleMachine() {
  StopTimer();
}

int ConsoleMachine::Initialize() {
  if (initialized != 0) return initialized;
  if (!cpu.Initialize()) return 0;
  cpu.SetM1WaitStates(true);  // the board adds one wait state to every opcode fetch

  if (video.Open() == 0) return 0;
  video.ConnectNmi(&cpu);
  video.SetStandard(regionWanted);
  if (cpu.RegisterPorts(VideoProcessor::kPorts, &video) == 0) return 0;
  if (cpu.RegisterPorts(ControllerPorts::kPorts, &controllers) == 0) return 0;
  if (cpu.RegisterPorts(SoundGenerator::kPorts, &sound) == 0) return 0;
  cpu.SetOutputWait(SoundGenerator::kPorts, SoundGenerator::kWriteWait);
  if (cpu.RegisterPorts(ConsoleMemory::kPorts, &memory) == 0) return 0;
  if (cpu.RegisterPorts(Ay8910::kPorts, &ay) == 0) return 0;
  AttachModule();
  memory.MapInto();
  memory.Reset();
  ApplyRegion();

  initialized = 1;
  return 1;
}

void ConsoleMachine::ApplyRegion() {
  video.SetStandard(regionWanted);
  soundMix.SetClock(GetCpuClock());
  PresentRegionByte();
  video.StartRaster(cpu.GetCycleCounter());
  FollowPeriodRule();
  if (PeriodIsFrame()) nextBoundary = video.GetFrameEnd();
}

// The machine presents the PAL console's frame rate at the boot ROM's byte, whichever boot
// ROM runs: the open one is assembled once, for NTSC.
void ConsoleMachine::PresentRegionByte() {
  if (!biosImage || biosLength <= kBiosRegionByte) return;
  biosImage[kBiosRegionByte] =
      video.GetStandard() == VideoStandard::Pal ? uint8_t{kPalNmiFrequency} : biosRegionByte;
}

bool ConsoleMachine::PeriodIsFrame() const {
  return mode.load(std::memory_order_relaxed) == NmiControlType::Fixed &&
         nmiFrequency == GetDefaultNmiFrequency();
}

void ConsoleMachine::FollowPeriodRule() {
  video.SetOwnFrames(PeriodIsFrame());
}

uint32_t ConsoleMachine::GetCyclesLeft() const {
  if (mode.load(std::memory_order_relaxed) == NmiControlType::Timer) return timerLeft;
  const int32_t left = static_cast<int32_t>(nextBoundary - cpu.GetCycleCounter());
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void ConsoleMachine::AttachModule() {
  memory.SetModulePresent(moduleWanted);
  ay.SetPresent(moduleWanted);
}

void ConsoleMachine::DropBios() {
  memory.SetBios(nullptr);
  biosImage.reset();
  biosLength = 0;
}

uint32_t ConsoleMachine::LoadBios(const ImageData& image) {
  if (!image.data) {
    DropBios();
    loadProblem = image.problem;
    return 0;
  }
  return LoadBiosData(image.data.get(), image.length);
}

uint32_t ConsoleMachine::LoadBiosData(const uint8_t* data, uint32_t length) {
  DropBios();
  loadProblem.clear();
  if (data == nullptr || length == 0) {
    loadProblem = "the image is empty";
    return 0;
  }
  if (length > kMaxBiosLength) {
    loadProblem = TooLongClause(length, kMaxBiosLength);
    return 0;
  }
  biosImage.reset(new (std::nothrow) uint8_t[ConsoleMemory::kBiosSize]);
  if (!biosImage) {
    loadProblem = "there is not enough memory for it";
    return 0;
  }
  std::copy_n(data, length, biosImage.get());
  std::fill(biosImage.get() + length, biosImage.get() + ConsoleMemory::kBiosSize, uint8_t{0xFF});
  biosLength = length;
  biosRegionByte = length > kBiosRegionByte ? data[kBiosRegionByte] : 0;
  PresentRegionByte();
  memory.SetBios(biosImage.get());
  return InPlace(biosLength);
}

uint32_t ConsoleMachine::LoadCartridge(const ImageData& image, std::string_view boardName) {
  if (!image.data) {
    loadProblem = image.problem;
    return 0;
  }
  return LoadCartridgeData(image.data.get(), image.length, boardName);
}

uint32_t ConsoleMachine::LoadCartridgeData(const uint8_t* data, uint32_t length,
                                           std::string_view boardName) {
  CartridgeBoardChoice choice = boardName.empty() ? MakeCartridgeBoard(data, length)
                                                  : MakeCartridgeBoard(data, length, boardName);
  loadProblem = std::move(choice.problem);
  if (!choice.board) return 0;
  // The old board goes only once the new one is mapped.
  std::swap(board, choice.board);
  memory.SetCartridge(board.get());
  return InPlace(board->GetImageLength());
}

void ConsoleMachine::Reset() {
  // Before Initialize there is no memory image to reset.
  if (cpu.GetMemory() == nullptr) return;
  const uint32_t left = GetCyclesLeft();
  // The sound up to the reset is heard; the chips' own resets are steps at its cycle.
  soundMix.EndFrame(cpu.GetCycleCounter());
  AttachModule();
  cpu.HardReset();
  soundMix.Rebase(cpu.GetCycleCounter());
  measurementBase = 0;
  // Also when the ports are not attached (a test's own port map).
  memory.Reset();
  ApplyRegion();
  // The chip's frames start again with the console; another period goes on where it was
  // (the counter starts again at 0).
  if (!PeriodIsFrame()) {
    nextBoundary = cpu.GetCycleCounter() + (left > 0 ? left : NextPeriodLength());
  }
}

void ConsoleMachine::PeriodBoundary(uint32_t at) {
  video.EndFrame(cpu, at);
  if (frameCallback != nullptr) frameCallback(frameContext);
}

uint32_t ConsoleMachine::Run(uint32_t n) {
  if (firstRun) {
    firstRun = false;
    measurementDeadline = timerServices->GetTickCount() + kMeasurementIntervalMs;
  }

  if (mode.load(std::memory_order_relaxed) == NmiControlType::Timer) {
    RunTimed(n);
    soundMix.EndFrame(cpu.GetCycleCounter());
    return cpu.GetCycleCounter();
  }

  controllers.SchedulePulses(cpu.GetCycleCounter(), PulseSpan());
  // The boundary is reached once an instruction has ended past its cycle; a run that has
  // used up its cycles leaves a boundary it reached to the next run.
  uint32_t left = n;
  while (left > 0) {
    const uint32_t now = cpu.GetCycleCounter();
    const int32_t toBoundary = static_cast<int32_t>(nextBoundary - now);
    if (toBoundary < 0) {
      const uint32_t at = nextBoundary;
      PeriodBoundary(at);
      // A callback may have changed the mode, the region or the counter (a reset); the
      // next boundary is counted from this one unless it set the period afresh.
      if (nextBoundary == at) {
        nextBoundary = PeriodIsFrame() ? video.GetFrameEnd() : at + NextPeriodLength();
      }
      const uint32_t after = cpu.GetCycleCounter();
      if (static_cast<int32_t>(nextBoundary - after) < 0) nextBoundary = after;
      continue;
    }
    // To the boundary (whose cycles count against the run, not the last instruction's
    // overshoot), to a spinner's next event, or to the run's end.
    uint32_t toEvent = static_cast<uint32_t>(toBoundary);
    if (int32_t toPulse = 0; PulseEventIn(now, toPulse)) {
      toEvent = std::min<uint32_t>(toEvent, static_cast<uint32_t>(std::max(toPulse, 0)));
    }
    const uint32_t step = std::min<uint32_t>(left, toEvent);
    cpu.Execute(step);
    // A counter that went back (a reset from the trap callback) ends the run, and so does
    // a debugger's stop, before the boundary it may have reached.
    if (static_cast<int32_t>(cpu.GetCycleCounter() - now) <= 0 || cpu.StopRequested()) break;
    // A step of 0 (the counter on the boundary) ran an instruction all the same.
    const uint32_t used = std::max<uint32_t>(step, 1);
    left = left > used ? left - used : 0;
  }
  soundMix.EndFrame(cpu.GetCycleCounter());
  return cpu.GetCycleCounter();
}

// Runs the spinners' events due at `now` (a pulse pulls the maskable interrupt), and gives
// the cycles to the next one; false when none is waiting.
bool ConsoleMachine::PulseEventIn(uint32_t now, int32_t& cycles) {
  if (controllers.RunPulseEvents(now)) cpu.interruptRequest = 1;
  uint32_t at = 0;
  if (!controllers.NextPulseEvent(now, at)) return false;
  cycles = static_cast<int32_t>(at - now);
  return true;
}

// What the pulses handed over for a run are spread over: the rest of the NMI period, or
// with less than half of one left, to the end of the next, so that a frame's pulses come
// within the frame a program counts them in, never bunched at its end.
uint32_t ConsoleMachine::PulseSpan() const {
  const NmiControlType now = mode.load(std::memory_order_relaxed);
  uint32_t period = std::max<uint32_t>(GetCpuClock() / nmiFrequency, 1);
  if (PeriodIsFrame()) period = video.GetTiming().FrameCycles();
  if (now == NmiControlType::Dynamic) period = cyclesPerPeriod;
  if (now == NmiControlType::Timer) return period;
  const uint32_t left = GetCyclesLeft();
  return left >= period / 2 ? left : left + period;
}

uint32_t ConsoleMachine::NextPeriodLength() {
  if (mode.load(std::memory_order_relaxed) != NmiControlType::Dynamic) {
    return std::max<uint32_t>(GetCpuClock() / nmiFrequency, 1);
  }
  const uint32_t now = timerServices->GetTickCount();
  // The tick count wraps: the deadline has passed when the signed distance to it has.
  if (static_cast<int32_t>(now - measurementDeadline) >= 0) {
    const uint32_t counter = cpu.GetCycleCounter();
    const uint32_t elapsed = counter - measurementBase;
    if (elapsed >= GetCpuClock()) {
      cyclesPerPeriod = std::max<uint32_t>(elapsed / nmiFrequency, 1);
      measurementDeadline = now + kMeasurementIntervalMs;
      measurementBase = counter;
    }
  }
  return cyclesPerPeriod;
}

uint32_t ConsoleMachine::GetLongestPeriod() const {
  const uint32_t fixed = PeriodIsFrame() ? video.GetTiming().FrameCycles()
                                         : std::max<uint32_t>(GetCpuClock() / nmiFrequency, 1);
  if (GetSpeedControlMode() != NmiControlType::Dynamic) return fixed;
  return std::max(fixed, cyclesPerPeriod);
}

// Boundaries come from the timer; a due one is taken before each piece. Execute's own rule
// (stop past the limit) holds for the slice as a whole; a counter that leaves the slice's
// range (a reset from a callback) ends it.
void ConsoleMachine::RunTimed(uint32_t n) {
  const uint32_t start = cpu.GetCycleCounter();
  const uint32_t limit = start + n;
  const auto takeDueBoundary = [this] {
    if (boundaryDue.exchange(false, std::memory_order_acquire)) {
      PeriodBoundary(cpu.GetCycleCounter());
    }
  };
  controllers.SchedulePulses(start, PulseSpan());
  if (limit < start) {
    takeDueBoundary();
    cpu.Execute(n);
    return;
  }
  for (;;) {
    takeDueBoundary();
    const uint32_t now = cpu.GetCycleCounter();
    if (!(start <= now && now <= limit)) return;
    uint32_t piece = std::min(limit - now, kTimerPieceCycles);
    if (int32_t toPulse = 0; PulseEventIn(now, toPulse) && toPulse > 0) {
      piece = std::min(piece, static_cast<uint32_t>(toPulse));
    }
    cpu.Execute(piece);
    const uint32_t after = cpu.GetCycleCounter();
    if (!(start <= after && after <= limit) || cpu.StopRequested()) return;
  }
}

void ConsoleMachine::OnTimerTick(void* context) {
  static_cast<ConsoleMachine*>(context)->boundaryDue.store(true, std::memory_order_release);
}

void ConsoleMachine::StopTimer() {
  if (mode.load(std::memory_order_relaxed) != NmiControlType::Timer) return;
  if (timer != 0) timerServices->KillTimer(timer);
  timer = 0;
  boundaryDue.store(false, std::memory_order_relaxed);
  if (periodRequested) timerServices->EndPeriod();
  periodRequested = false;
}

uint32_t ConsoleMachine::SetSpeedControl(uint8_t newMode, uint32_t frequency) {
  if (newMode > static_cast<uint8_t>(NmiControlType::Dynamic)) return 0;
  return SetSpeedControl(static_cast<NmiControlType>(newMode), frequency);
}

uint32_t ConsoleMachine::SetSpeedControl(NmiControlType newMode, uint32_t frequency) {
  // Both period formulas divide by the frequency; above the clock a period has no cycles.
  if (frequency == 0 || frequency > GetCpuClock()) return 0;
  const NmiControlType previousMode = mode.load(std::memory_order_relaxed);
  const uint32_t previousFrequency = nmiFrequency;

  switch (newMode) {
    case NmiControlType::Fixed:
    case NmiControlType::Dynamic:
      nmiFrequency = frequency;
      if (newMode != previousMode) {
        StopTimer();
        mode.store(newMode, std::memory_order_relaxed);
        // Out of Timer mode the period goes on where it stood when Timer mode began.
        if (previousMode == NmiControlType::Timer) nextBoundary = cpu.GetCycleCounter() + timerLeft;
      }
      FollowPeriodRule();
      // Into the chip's own frames: the boundary is its frame's end, or now when a longer
      // period has already taken the frame past it.
      if (PeriodIsFrame()) {
        const uint32_t now = cpu.GetCycleCounter();
        nextBoundary = video.GetFrameEnd();
        if (static_cast<int32_t>(nextBoundary - now) < 0) nextBoundary = now;
      }
      return previousFrequency;

    case NmiControlType::Timer: {
      nmiFrequency = frequency;
      if (previousMode == NmiControlType::Timer) {
        if (timer != 0) timerServices->KillTimer(timer);
        timer = 0;
      } else if (!timerServices->BeginPeriod()) {
        return 0;
      } else {
        periodRequested = true;
        timerLeft = GetCyclesLeft();
      }
      const uint32_t periodMs = std::max<uint32_t>(1000 / frequency, 1);
      timer = timerServices->StartPeriodicTimer(periodMs, &ConsoleMachine::OnTimerTick, this);
      if (timer == 0) {
        // Already in Timer mode, the machine stays there without a timer: no boundaries
        // until the mode changes. The resolution request is released once only.
        if (periodRequested) timerServices->EndPeriod();
        periodRequested = false;
        return 0;
      }
      boundaryDue.store(false, std::memory_order_relaxed);
      mode.store(NmiControlType::Timer, std::memory_order_relaxed);
      FollowPeriodRule();
      return previousFrequency;
    }
  }
  nmiFrequency = previousFrequency;
  return 0;
}

int ConsoleMachine::SetFrameCallback(FrameCallback callback, void* context) {
  frameCallback = callback;
  frameContext = callback != nullptr ? context : nullptr;
  return 1;
}
