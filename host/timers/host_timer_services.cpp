// SPDX-License-Identifier: MIT
#include "host/timers/host_timer_services.h"

#include <algorithm>
#include <chrono>
#include <iterator>

struct HostTimerServices::Timer {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

HostTimerServices::HostTimerServices() = default;

HostTimerServices::~HostTimerServices() {
  std::map<uint32_t, std::unique_ptr<Timer>> remaining;
  {
    std::lock_guard lock(mutex);
    remaining.swap(timers);
  }
  for (auto& [handle, timer] : remaining) {
    {
      std::lock_guard lock(timer->mutex);
      timer->stop = true;
    }
    timer->wake.notify_all();
    timer->thread.join();
  }
  JoinFinished();
}

HostTimerServices& HostTimerServices::Instance() {
  static HostTimerServices instance;
  return instance;
}

uint32_t HostTimerServices::GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t HostTimerServices::StartPeriodicTimer(uint32_t periodMs, TimerTick tick, void* context) {
  if (tick == nullptr || periodMs == 0) return 0;
  auto timer = std::make_unique<Timer>();
  Timer* raw = timer.get();
  try {
    raw->thread = std::thread([raw, periodMs, tick, context] {
      const auto period = std::chrono::milliseconds(periodMs);
      auto deadline = std::chrono::steady_clock::now() + period;
      std::unique_lock lock(raw->mutex);
      while (!raw->stop) {
        if (raw->wake.wait_until(lock, deadline, [raw] { return raw->stop; })) break;
        lock.unlock();
        tick(context);
        lock.lock();
        deadline += period;
        // After a long stall, skip the missed ticks instead of firing them in a burst.
        const auto now = std::chrono::steady_clock::now();
        if (deadline + period < now) deadline = now + period;
      }
    });
  } catch (const std::system_error&) {
    return 0;
  }
  std::lock_guard lock(mutex);
  uint32_t handle = nextHandle++;
  if (handle == 0) handle = nextHandle++;
  timers.emplace(handle, std::move(timer));
  return handle;
}

void HostTimerServices::KillTimer(uint32_t handle) {
  std::unique_ptr<Timer> timer;
  {
    std::lock_guard lock(mutex);
    auto it = timers.find(handle);
    if (it == timers.end()) return;
    timer = std::move(it->second);
    timers.erase(it);
  }
  {
    std::lock_guard lock(timer->mutex);
    timer->stop = true;
  }
  timer->wake.notify_all();
  if (timer->thread.get_id() == std::this_thread::get_id()) {
    // Killed from its own tick: the thread ends after the tick; join it later.
    std::lock_guard lock(mutex);
    finished.push_back(std::move(timer));
    return;
  }
  timer->thread.join();
  JoinFinished();
}

void HostTimerServices::JoinFinished() {
  // A tick that stopped its own timer and then another must not join its own thread: that
  // one stays listed until a later call from elsewhere (or the destructor) joins it.
  std::vector<std::unique_ptr<Timer>> done;
  {
    std::lock_guard lock(mutex);
    auto own = std::partition(finished.begin(), finished.end(), [](const auto& timer) {
      return timer->thread.get_id() == std::this_thread::get_id();
    });
    std::move(own, finished.end(), std::back_inserter(done));
    finished.erase(own, finished.end());
  }
  for (auto& timer : done) timer->thread.join();
}
