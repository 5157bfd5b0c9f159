// SPDX-License-Identifier: MIT
// Called by the scheduler at every NMI-period boundary.
#pragma once

class Z80Cpu;

class FrameHook {
 public:
  // End-of-frame work; returns true when it raised the NMI on `cpu`.
  virtual bool EndOfFrame(Z80Cpu& cpu) = 0;

 protected:
  ~FrameHook() = default;
};
