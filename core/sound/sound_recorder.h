// SPDX-License-Identifier: MIT
// What a recording of the machine's music sees: every register write to either sound chip
// at the cycle it happens, and the time that passes between them. The chips call it from
// their write paths and the mix from its frame ends, so a recorder learns the writes in
// emulated time, however fast the host runs.
//
// Threads: the thread that runs the machine, inside its runs (attached and detached
// between them, under the machine's lock).
#pragma once

#include <cstdint>

class SoundRecorder {
 public:
  enum class Chip : uint8_t { Console, Module };

  // A byte the CPU wrote at `cycle` (the CPU's counter): to the console's chip the byte as
  // written (`reg` 0), to the module's chip the value for register `reg`.
  virtual void OnSoundWrite(Chip chip, uint8_t reg, uint8_t value, uint32_t cycle) = 0;
  // The sound has been run up to `cycle`.
  virtual void OnSoundTime(uint32_t cycle) = 0;
  // The counter jumped to `cycle` (a reset, a state loaded): the time goes on from there,
  // with nothing passed.
  virtual void OnSoundJump(uint32_t cycle) = 0;

 protected:
  ~SoundRecorder() = default;
};
