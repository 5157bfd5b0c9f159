// SPDX-License-Identifier: MIT
// A TimerServices whose clock and timer the test drives by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bus/timer_services.h"

class FakeTimerServices : public TimerServices {
 public:
  uint32_t GetTickCount() override {
    tickReads++;
    return ticks;
  }
  bool BeginPeriod() override {
    if (!beginPeriodResult) return false;
    periodRequests++;
    return true;
  }
  void EndPeriod() override { periodReleases++; }
  uint32_t StartPeriodicTimer(uint32_t periodMs, TimerTick tick, void* context) override {
    if (!startResult) return 0;
    lastPeriodMs = periodMs;
    callback = tick;
    callbackContext = context;
    running = nextHandle;
    return nextHandle++;
  }
  void KillTimer(uint32_t handle) override {
    killed.push_back(handle);
    if (handle == running) running = 0;
  }

  // Delivers one tick of the running timer, as the timer's thread would.
  bool Fire() {
    if (running == 0 || callback == nullptr) return false;
    callback(callbackContext);
    return true;
  }

  uint32_t ticks = 0;
  int tickReads = 0;
  bool beginPeriodResult = true;
  bool startResult = true;
  int periodRequests = 0;
  int periodReleases = 0;
  uint32_t lastPeriodMs = 0;
  TimerTick callback = nullptr;
  void* callbackContext = nullptr;
  uint32_t running = 0;
  uint32_t nextHandle = 7;
  std::vector<uint32_t> killed;
};
