// Called by the scheduler at every NMI-period boundary.
#pragma once

class Z80Cpu;

class FrameHook {
 public:
  // End-of-frame work; raises the NMI on `cpu` and returns true when the game enabled it.
  virtual bool EndOfFrame(Z80Cpu& cpu) = 0;

 protected:
  ~FrameHook() = default;
};
