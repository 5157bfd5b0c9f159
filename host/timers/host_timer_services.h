// SPDX-License-Identifier: MIT
// TimerServices on std::chrono::steady_clock and a thread per periodic timer, which
// wakes on absolute deadlines so the period does not drift.
//
// Threads: every operation may be called from any thread, also from inside a tick; a tick
// may stop its own timer (its thread is joined later, by another caller or the destructor).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/bus/timer_services.h"

class HostTimerServices : public TimerServices {
 public:
  HostTimerServices();
  ~HostTimerServices() override;

  uint32_t GetTickCount() override;
  bool BeginPeriod() override { return true; }
  void EndPeriod() override {}
  uint32_t StartPeriodicTimer(uint32_t periodMs, TimerTick tick, void* context) override;
  void KillTimer(uint32_t handle) override;

  // The process-wide instance the machine uses unless given another.
  static HostTimerServices& Instance();

 private:
  struct Timer;
  void JoinFinished();

  std::mutex mutex;
  std::map<uint32_t, std::unique_ptr<Timer>> timers;
  std::vector<std::unique_ptr<Timer>> finished;
  uint32_t nextHandle = 1;
};
