// SPDX-License-Identifier: MIT
#include "frontends/desktop/time_controls.h"

#include <vector>

#include "core/machine/console_machine.h"

namespace {

size_t RingCapacity(uint32_t framesPerSecond) {
  return TimeControls::kRewindSeconds * framesPerSecond / TimeControls::kCaptureFrames;
}

}  // namespace

TimeControls::TimeControls()
    : ring(RingCapacity(ConsoleMachine::kDefaultNmiFrequency), kRingBudget) {}

void TimeControls::SetEnabled(bool on) {
  enabled.store(on);
  if (!on) Clear();
}

void TimeControls::SetFrameRate(uint32_t framesPerSecond) {
  const size_t capacity = RingCapacity(framesPerSecond > 0 ? framesPerSecond : 1);
  if (capacity == ring.Capacity()) return;
  ring = RewindRing(capacity, kRingBudget);
  captured = false;
}

void TimeControls::AfterSlice(const ConsoleMachine& machine, uint64_t framesCompleted) {
  if (!enabled.load()) return;
  if (captured && framesCompleted - lastCapture < kCaptureFrames) return;
  std::vector<uint8_t> state = machine.SaveState();
  if (state.empty()) return;
  ring.Push(std::move(state));
  lastCapture = framesCompleted;
  captured = true;
}

bool TimeControls::StepBack(ConsoleMachine& machine) {
  std::vector<uint8_t> state;
  while (ring.Pop(&state)) {
    // A state the machine refuses (its make-up changed since) is passed over.
    if (machine.LoadState(state.data(), state.size())) return true;
  }
  captured = false;
  return false;
}

void TimeControls::Clear() {
  ring.Clear();
  captured = false;
}

bool TimeControls::ShowFrame(std::chrono::steady_clock::time_point now) {
  if (!FastForwarding()) return true;
  constexpr auto kPeriod = std::chrono::microseconds(1'000'000 / kFastForwardFps);
  if (now - lastShown < kPeriod) return false;
  lastShown = now;
  return true;
}
