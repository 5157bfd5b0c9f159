// SPDX-License-Identifier: MIT
// Band-limited step synthesis: the sound chips report each change of their output as a
// step (a delta) at the CPU cycle it happens, and the buffer turns the steps into samples
// at the output rate without aliasing. Each step is added as the rise, sample by sample, of
// a band-limited step (the integral of a Kaiser-windowed sinc, kTaps samples wide, cut off
// at kCutoff of half the output rate, at one of kPhases sub-sample positions); the samples
// are the running sum of what was added. Integer arithmetic throughout, so that the same steps give
// the same samples bit for bit, and a step's whole height always arrives (no drift).
//
// Time: the buffer's frame starts at a CPU cycle; a step at cycle c lies
// (c - frameStart) x rate / clock samples into it, plus the fraction of a sample the frame
// started past a sample (kept exactly, in 1/clock of a sample). EndFrame hands out every
// sample the frame completed and starts the next frame there. Samples come kLatency
// samples after the steps that make them (the impulse's centre).
//
// Threads: one, the thread that runs the machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class StateReader;
class StateWriter;

class BandLimitedBuffer {
 public:
  static constexpr int kTaps = 32;
  static constexpr int kPhases = 128;
  static constexpr int kLatency = kTaps / 2 - 1;
  static constexpr double kCutoff = 0.833;  // of half the output rate: 20 kHz at 48 kHz
  // The sum of every phase's taps: a step's height in the running sum is scaled by it.
  static constexpr int kUnitShift = 15;

  // `clock` CPU cycles a second, `rate` samples a second (0: no samples, only the time and
  // the sum of the steps are kept).
  void SetRates(uint32_t clock, uint32_t rate);
  uint32_t GetRate() const { return rate; }
  uint32_t GetClock() const { return clock; }

  // A step of `delta` at CPU cycle `cycle` (at or after the frame's start).
  void AddDelta(uint32_t cycle, int32_t delta) {
    total += delta;
    if (rate == 0) return;
    AddStep(cycle - frameStart, delta);
  }

  // Ends the frame at `cycle`: appends the running sum of every sample completed before it
  // to `out` (scaled by 2^kUnitShift), and starts the next frame at `cycle`.
  void EndFrame(uint32_t cycle, std::vector<int64_t>& out);
  // The frame starts at `cycle` from now on, with the steps not yet handed out where they
  // are (after a jump of the CPU's counter: a reset, a state loaded).
  void Rebase(uint32_t cycle) { frameStart = cycle; }
  uint32_t GetFrameStart() const { return frameStart; }
  // Nothing owed: no steps waiting, the running sum at the steps' total, the frame at
  // `cycle` on a sample.
  void Restart(uint32_t cycle);

  // The sum of every step ever added (the chips' output now), in the running sum's units.
  int64_t GetTotal() const { return total; }

  // The frame's place and the steps not yet handed out. Loading takes `chipsOutput` (what
  // the chips put out, which every step adds up to) as the steps' total; a state of
  // another rate or clock starts afresh (Restart), `resumed` false.
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in, int64_t chipsOutput, bool* resumed);

 private:
  void AddStep(uint32_t relative, int32_t delta);

  uint32_t clock = 1;
  uint32_t rate = 0;
  uint32_t frameStart = 0;
  // Where the frame started past its first sample, in 1/clock of a sample.
  uint64_t offset = 0;
  // The samples' increments from the frame's first sample on; entries past `used` are 0.
  std::vector<int64_t> pending = std::vector<int64_t>(1024, 0);
  size_t used = 0;
  int64_t sum = 0;    // the running sum at the frame's first sample
  int64_t total = 0;  // every step's delta
};
