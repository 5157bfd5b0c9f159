// SPDX-License-Identifier: MIT
// A spinner's pulses: how the ones handed over are spread, the interrupt each pulls and the
// bits it shows for its hold, directions, cancelling, spacing and bounds, and its state.
#include "core/controllers/spinner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/state_stream.h"
#include "core/controllers/controller_types.h"

namespace {

// The events a spinner runs through, from `now` on, as (cycle, pulled, lines in joystick
// mode) until there are none.
struct Event {
  uint32_t at;
  bool pulled;
  uint8_t lines;
  friend bool operator==(const Event&, const Event&) = default;
};

std::vector<Event> Events(Spinner& spinner) {
  std::vector<Event> events;
  uint32_t at = 0;
  while (spinner.NextEvent(at) && events.size() < 100) {
    EXPECT_FALSE(spinner.RunEvents(at - 1)) << "nothing is due before its cycle";
    const bool pulled = spinner.RunEvents(at);
    events.push_back({at, pulled, spinner.Lines(true)});
  }
  return events;
}

constexpr uint8_t kIdle = 0x30;
constexpr uint8_t kForward = 0x80;   // bit 7 high, bits 4 and 5 low
constexpr uint8_t kBackward = 0xA0;  // bit 5 high for a turn backward
constexpr uint32_t kHold = Spinner::kPulseHold;

struct SpreadCase {
  const char* name;
  int32_t pulses;
  uint32_t now;
  uint32_t span;
  std::vector<Event> events;
};

class Spread : public testing::TestWithParam<SpreadCase> {};

// Each pulse in the middle of its share of the span pulls the interrupt and shows for the
// hold.
TEST_P(Spread, PulsesComeEvenlyAndShowForTheirHold) {
  const SpreadCase& c = GetParam();
  Spinner spinner;
  spinner.Add(c.pulses);
  spinner.Schedule(c.now, c.span);
  EXPECT_EQ(Events(spinner), c.events);
  EXPECT_EQ(spinner.GetWaiting(), 0);
}

// clang-format off
const SpreadCase kSpreadCases[] = {
    {"ThreeForward", 3, 1000, 30000,
     {{6000, true, kForward}, {6000 + kHold, false, kIdle},
      {16000, true, kForward}, {16000 + kHold, false, kIdle},
      {26000, true, kForward}, {26000 + kHold, false, kIdle}}},
    {"TwoBackward", -2, 0, 40000,
     {{10000, true, kBackward}, {10000 + kHold, false, kIdle},
      {30000, true, kBackward}, {30000 + kHold, false, kIdle}}},
    // No closer than the hold, each hold running into the next pulse: the rest comes past
    // the span.
    {"CrowdedSpacedByTheHold", 3, 0, 3000,
     {{kHold / 2, true, kForward}, {kHold / 2 + kHold, true, kForward},
      {kHold / 2 + 2 * kHold, true, kForward}, {kHold / 2 + 3 * kHold, false, kIdle}}},
    // Across the counter's wrap.
    {"AcrossTheWrap", 1, 0xFFFFF000u, 0x2000, {{0xFFFFF000u + 0x1000, true, kForward},
                                               {0x1000 + kHold - 0x1000, false, kIdle}}},
    {"None", 0, 0, 1000, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Spread, testing::ValuesIn(kSpreadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spinner, OppositeTurnsCancelAndNewPulsesRespreadWhatWaits) {
  Spinner spinner;
  spinner.Add(3);
  spinner.Add(-3);
  spinner.Schedule(0, 1000);
  uint32_t at = 0;
  EXPECT_FALSE(spinner.NextEvent(at));

  spinner.Add(2);
  spinner.Schedule(0, 20000);
  EXPECT_TRUE(spinner.RunEvents(5000));
  // One waits; two more come at 10,000: three over the next 21,000 cycles.
  spinner.Add(2);
  spinner.Schedule(10000, 21000);
  ASSERT_TRUE(spinner.NextEvent(at));
  EXPECT_EQ(at, 5000 + kHold);  // the first pulse's hold ends first
  spinner.RunEvents(at);
  ASSERT_TRUE(spinner.NextEvent(at));
  EXPECT_EQ(at, 13500u);
  EXPECT_EQ(spinner.GetWaiting(), 3);
  // Schedule without new pulses keeps the running schedule.
  spinner.Schedule(12000, 100);
  ASSERT_TRUE(spinner.NextEvent(at));
  EXPECT_EQ(at, 13500u);
  // Backward pulses handed over take forward ones back first.
  spinner.Add(-5);
  spinner.Schedule(12000, 20000);
  EXPECT_EQ(spinner.GetWaiting(), -2);
  ASSERT_TRUE(spinner.NextEvent(at));
  EXPECT_EQ(at, 17000u);
  EXPECT_TRUE(spinner.RunEvents(at));
  EXPECT_EQ(spinner.Lines(true), kBackward);
  EXPECT_EQ(spinner.Lines(false), 0xB0) << "keypad mode shows bit 7 only";
}

TEST(Spinner, WaitingPulsesAreBounded) {
  Spinner spinner;
  spinner.Add(INT32_MAX);
  spinner.Add(INT32_MAX);
  EXPECT_EQ(spinner.GetWaiting(), Spinner::kMaxWaiting);
  spinner.Schedule(0, 100);
  // Delivering all of them at once ends.
  EXPECT_TRUE(spinner.RunEvents(0x7FFFFFFF));
  EXPECT_EQ(spinner.GetWaiting(), 0);
  spinner.Add(-INT32_MAX);
  spinner.Add(INT32_MIN);
  EXPECT_EQ(spinner.GetWaiting(), -Spinner::kMaxWaiting);
  spinner.Reset();
  uint32_t at = 0;
  EXPECT_FALSE(spinner.NextEvent(at));
  EXPECT_EQ(spinner.Lines(true), kIdle);
}

std::vector<uint8_t> Saved(const Spinner& spinner) {
  StateWriter out;
  spinner.SaveState(out);
  return out.Take();
}

std::string Refusal(Spinner& spinner, const std::vector<uint8_t>& bytes) {
  StateReader check(bytes.data(), bytes.size(), false);
  spinner.LoadState(check);
  if (check.Ok()) {
    StateReader apply(bytes.data(), bytes.size(), true);
    spinner.LoadState(apply);
  }
  return check.Problem();
}

TEST(Spinner, ItsStateCarriesWhatWaitsAndWhatShows) {
  Spinner spinner;
  spinner.Add(4);
  spinner.Schedule(100, 40000);
  spinner.RunEvents(5100);
  spinner.Add(-1);
  const std::vector<uint8_t> saved = Saved(spinner);
  Spinner loaded;
  EXPECT_EQ(Refusal(loaded, saved), "");
  EXPECT_EQ(Saved(loaded), saved);
  EXPECT_EQ(loaded.Lines(true), kForward);
  EXPECT_EQ(loaded.GetWaiting(), 2);
  EXPECT_EQ(Events(loaded), Events(spinner));

  // Layout: unscheduled, pending, next pulse, spacing (32 bits each), flags, hold's end.
  const struct {
    size_t at;
    uint8_t value;
    const char* what;
  } bad[] = {
      {1, 0x10, "pulses waiting"},  // 4096 x 16 not yet spread
      {6, 0x10, "pulses waiting"},  // and spread
      {12, 0x00, "cycles apart"},   // spacing 0
      {15, 0x10, "cycles apart"},   // past the longest
      {16, 4, "flags 4 do not exist"},
  };
  for (const auto& c : bad) {
    std::vector<uint8_t> bytes = saved;
    bytes[c.at] = c.value;
    if (c.at == 12) bytes[13] = 0;
    Spinner refused;
    EXPECT_NE(Refusal(refused, bytes).find(c.what), std::string::npos) << c.at;
    EXPECT_EQ(refused.GetWaiting(), 0);
  }
}

}  // namespace
