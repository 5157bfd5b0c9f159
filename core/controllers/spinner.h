// SPDX-License-Identifier: MIT
// A spinner as the console sees it: the Super Action Controller's speed roller, the driving
// controller's wheel, or one axis of the Roller Controller's trackball.
//
// Each pulse pulls the Z80's maskable interrupt at its cycle and, for kPulseHold cycles
// from then, shows on its port: in joystick mode bit 4 low (this port's spinner moved) and
// bit 5 the direction (low for a turn forward, which programs count up: CVBasic's
// CONT1.SPINNER), and in both modes bit 7 high. Programs count the pulses in their
// interrupt handler (interrupt mode 1, the cartridge's vector at 0x801E) from the byte in
// joystick mode. The hold is the 500 microseconds MAME's `coleco` driver gives it; a pulse
// whose interrupt waits longer (the program has interrupts off) is seen by no handler, as
// there.
//
// Host input hands over whole pulses (ControllerInput::spin, signed); the machine spreads
// those not yet spread evenly over a span of emulated time (Schedule), then delivers each at
// its cycle as an event of its run, beside the NMI-period boundaries (RunEvents), so that
// where a pulse lands does not depend on how the host slices the run. Pulses handed over in
// opposite directions before they are delivered cancel out, and they come at least
// kMinSpacing cycles apart, so that each is its own interrupt.
//
// Cycles are the CPU's 32-bit counter; an event is due once the counter has reached it.
//
// Threads: as the controller that holds it.
#pragma once

#include <cstdint>

class StateReader;
class StateWriter;

class Spinner {
 public:
  static constexpr uint32_t kPulseHold = 1790;  // 500 us at 3,579,545 Hz
  static constexpr uint32_t kMinSpacing = kPulseHold;
  // The most pulses waiting in either direction; more handed over are dropped.
  static constexpr int32_t kMaxWaiting = 4096;
  // The most cycles between two pulses: a span longer than any period a machine runs.
  static constexpr uint32_t kMaxSpacing = 1u << 26;

  // Pulses handed over by the host, to be spread at the next Schedule.
  void Add(int32_t pulses);
  // Spreads the pulses handed over since the last call (and those still waiting) evenly
  // over `span` cycles from `now`. Without new pulses the running schedule stays.
  void Schedule(uint32_t now, uint32_t span);
  // The cycle of the next event (a pulse, or the end of one's hold); false when none.
  bool NextEvent(uint32_t& at) const;
  // Applies every event due at `now`; true when a pulse came, which pulls the interrupt.
  bool RunEvents(uint32_t now);

  // The bits 4, 5 and 7 the spinner drives on its port's byte, in joystick mode or keypad
  // mode, with bits 4 and 5 high while no pulse shows.
  uint8_t Lines(bool joystickMode) const;
  // `byte` (a hand controller's lines) with the spinner's bits in place of its own.
  uint8_t Over(uint8_t byte, bool joystickMode) const {
    return static_cast<uint8_t>((byte & ~kLines) | Lines(joystickMode));
  }
  static constexpr uint8_t kLines = 0xB0;  // bits 4, 5 and 7
  // Nothing waiting, nothing showing.
  void Reset();

  // Its part of the controller's state: what is waiting, the schedule and the pulse
  // showing. LoadState checks every count, and assigns only while the reader is Applying().
  void SaveState(StateWriter& out) const;
  void LoadState(StateReader& in);

  int32_t GetWaiting() const { return unscheduled + pending; }

 private:
  int32_t unscheduled = 0;  // handed over, not yet spread
  int32_t pending = 0;      // spread, not yet delivered; the sign is the direction
  uint32_t nextAt = 0;      // the next pulse, while pending is not 0
  uint32_t spacing = kMinSpacing;
  bool showing = false;
  bool backward = false;  // the pulse showing was a turn backward
  uint32_t showUntil = 0;
};
