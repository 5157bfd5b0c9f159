// SPDX-License-Identifier: MIT
// Fast-forward and rewind in the desktop program: which of the two keys are held, the
// rewind ring with a state every kCaptureFrames frames of the last kRewindSeconds, and the
// limit on the frames shown while fast-forwarding.
//
// Fast-forward is offered only where it speeds the game up: under the Fixed speed control.
// Under Timer and Dynamic the console's frames follow the host's clock, so an unpaced
// worker would only burn a core at the same game speed; there the key does nothing.
//
// Threads: the held keys and the two switches are atomics, set by the user-interface
// thread and read by the worker; everything else runs on the thread that runs the machine,
// under EmulationLock, between slices.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/state/rewind_ring.h"

class ConsoleMachine;

class TimeControls {
 public:
  static constexpr uint32_t kRewindSeconds = 20;
  static constexpr uint32_t kCaptureFrames = 2;
  static constexpr size_t kRingBudget = 64u << 20;
  // Frames shown at most per second while fast-forwarding.
  static constexpr int kFastForwardFps = 60;
  // Steps back per second while rewinding: each a state, kCaptureFrames frames apart.
  static constexpr int kRewindStepsPerSecond = 60;
  // The keys, by their place on the keyboard (xkb codes, as the window reports them): the
  // key left of 1 (` on a US keyboard) fast-forwards, Backspace rewinds. Tab, the usual
  // fast-forward key, is the first controller's left fire button in the default map.
  static constexpr uint32_t kFastForwardKey = 49;
  static constexpr uint32_t kRewindKey = 22;

  TimeControls();

  // The keys (user-interface thread).
  void SetFastForwardHeld(bool held) { fastForwardHeld.store(held); }
  void SetRewindHeld(bool held) { rewindHeld.store(held); }
  bool FastForwardHeld() const { return fastForwardHeld.load(); }
  // Rewinding wins over fast-forward when both are held; off without the ring.
  bool RewindHeld() const { return rewindHeld.load() && enabled.load(); }
  bool FastForwarding() const {
    return fastForwardHeld.load() && fastForwardOffered.load() && !RewindHeld();
  }
  // Whether the fast-forward key acts: on for the Fixed speed control only.
  void SetFastForwardOffered(bool offered) { fastForwardOffered.store(offered); }

  // The Emulation page's switch: off drops the ring and keeps none.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled.load(); }
  // The ring holds kRewindSeconds at this many frames per second.
  void SetFrameRate(uint32_t framesPerSecond);

  // The worker, after each slice that did not rewind: counts the frames the slice
  // completed and keeps a state every kCaptureFrames.
  void AfterSlice(const ConsoleMachine& machine, uint64_t framesCompleted);
  // One step back: the newest state kept is loaded (and dropped from the ring). False when
  // there is none left, the machine then unchanged.
  bool StepBack(ConsoleMachine& machine);
  // States of another cartridge (or none) must never be loaded: on every cartridge load.
  void Clear();

  // While fast-forwarding, whether a frame completed `now` is shown: at most
  // kFastForwardFps a second. Always true otherwise.
  bool ShowFrame(std::chrono::steady_clock::time_point now);

  const RewindRing& Ring() const { return ring; }

 private:
  std::atomic<bool> fastForwardHeld{false};
  std::atomic<bool> rewindHeld{false};
  std::atomic<bool> fastForwardOffered{true};
  std::atomic<bool> enabled{true};
  RewindRing ring;
  uint64_t lastCapture = 0;
  bool captured = false;
  std::chrono::steady_clock::time_point lastShown{};
};
