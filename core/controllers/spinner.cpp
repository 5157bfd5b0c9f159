// SPDX-License-Identifier: MIT
#include "core/controllers/spinner.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/bus/state_stream.h"

namespace {

constexpr uint8_t kMoved = 0x10;     // bit 4, low while a pulse shows (joystick mode)
constexpr uint8_t kBackward = 0x20;  // bit 5, low for a turn forward
constexpr uint8_t kPulse = 0x80;     // bit 7, high while a pulse shows

bool Due(uint32_t at, uint32_t now) {
  return static_cast<int32_t>(now - at) >= 0;
}

int32_t Bounded(int64_t pulses) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(pulses, -Spinner::kMaxWaiting, Spinner::kMaxWaiting));
}

}  // namespace

void Spinner::Add(int32_t pulses) {
  unscheduled = Bounded(int64_t{unscheduled} + pulses);
}

void Spinner::Schedule(uint32_t now, uint32_t span) {
  if (unscheduled == 0) return;
  pending = Bounded(int64_t{pending} + unscheduled);
  unscheduled = 0;
  if (pending == 0) return;
  const uint32_t count = static_cast<uint32_t>(std::abs(pending));
  spacing = std::clamp(span / count, kMinSpacing, kMaxSpacing);
  // Each pulse in the middle of its share of the span.
  nextAt = now + spacing / 2;
}

bool Spinner::NextEvent(uint32_t& at) const {
  if (!showing && pending == 0) return false;
  if (showing && pending != 0) {
    at = static_cast<int32_t>(showUntil - nextAt) <= 0 ? showUntil : nextAt;
  } else {
    at = showing ? showUntil : nextAt;
  }
  return true;
}

bool Spinner::RunEvents(uint32_t now) {
  bool pulled = false;
  // Each pass ends a hold or delivers a pulse, in the order they fall; a hold ending on a
  // pulse's cycle ends first.
  for (;;) {
    const bool endDue = showing && Due(showUntil, now);
    const bool pulseDue = pending != 0 && Due(nextAt, now);
    if (endDue && (!pulseDue || static_cast<int32_t>(showUntil - nextAt) <= 0)) {
      showing = false;
      continue;
    }
    if (!pulseDue) return pulled;
    showing = true;
    backward = pending < 0;
    showUntil = nextAt + kPulseHold;
    pending += backward ? 1 : -1;
    nextAt += spacing;
    pulled = true;
  }
}

uint8_t Spinner::Lines(bool joystickMode) const {
  uint8_t lines = kMoved | kBackward;
  if (!showing) return lines;
  lines |= kPulse;
  if (joystickMode) {
    lines = static_cast<uint8_t>(lines & ~kMoved);
    if (!backward) lines = static_cast<uint8_t>(lines & ~kBackward);
  }
  return lines;
}

void Spinner::Reset() {
  *this = Spinner{};
}

void Spinner::SaveState(StateWriter& out) const {
  out.U32(static_cast<uint32_t>(unscheduled));
  out.U32(static_cast<uint32_t>(pending));
  out.U32(nextAt);
  out.U32(spacing);
  out.U8(static_cast<uint8_t>((showing ? 1 : 0) | (backward ? 2 : 0)));
  out.U32(showUntil);
}

void Spinner::LoadState(StateReader& in) {
  Spinner read;
  read.unscheduled = static_cast<int32_t>(in.U32());
  read.pending = static_cast<int32_t>(in.U32());
  read.nextAt = in.U32();
  read.spacing = in.U32();
  const uint8_t flags = in.U8();
  read.showUntil = in.U32();
  const auto within = [](int32_t pulses) {
    return pulses >= -kMaxWaiting && pulses <= kMaxWaiting;
  };
  in.Check(within(read.unscheduled) && within(read.pending),
           "a spinner has " + std::to_string(read.unscheduled) + " and " +
               std::to_string(read.pending) + " pulses waiting, more than " +
               std::to_string(kMaxWaiting));
  in.Check(read.spacing >= kMinSpacing && read.spacing <= kMaxSpacing,
           "a spinner's pulses are " + std::to_string(read.spacing) + " cycles apart");
  in.Check(flags <= 3, "a spinner's flags " + std::to_string(flags) + " do not exist");
  read.showing = (flags & 1) != 0;
  read.backward = (flags & 2) != 0;
  if (in.Applying()) *this = read;
}
