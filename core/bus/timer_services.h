// SPDX-License-Identifier: MIT
// Host time services the scheduler needs: a monotonic millisecond tick count and a
// periodic timer that ticks on a thread of its own. Handed in, so the core stays
// deterministic and tests can drive it with a fake clock.
#pragma once

#include <cstdint>

using TimerTick = void (*)(void* context);

class TimerServices {
 public:
  virtual ~TimerServices() = default;

  // Milliseconds since some fixed point; wraps modulo 2^32.
  virtual uint32_t GetTickCount() = 0;
  // The 1 ms resolution request that precedes a periodic timer; false = refused.
  virtual bool BeginPeriod() = 0;
  virtual void EndPeriod() = 0;
  // Starts `tick(context)` every `periodMs` ms; returns a nonzero handle, or 0 on failure.
  virtual uint32_t StartPeriodicTimer(uint32_t periodMs, TimerTick tick, void* context) = 0;
  // Stops the timer and returns once no tick of it runs any more.
  virtual void KillTimer(uint32_t handle) = 0;
};
