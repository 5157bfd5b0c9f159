// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/controllers/controller_ports.h"
#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"

namespace {

// One thread taps the primary controller's digit keys, as the window's key events would;
// another polls, as the emulation thread does. Every tap must reach the controller, however
// the two interleave. A poll may find the key before still down as well (the tap came
// before its release was seen): every key held reaches the controller, so the tap's key is
// looked for among them.
TEST(KeyboardThreads, NoTapIsLostBetweenPolls) {
  constexpr int kTaps = 10000;
  constexpr int kDigitKeys[10] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4,
                                  KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
  KeyboardState keyboard;
  HostInput input(&keyboard, nullptr);
  ControllerPorts ports;
  std::atomic<int> seen{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> lost{false};

  std::thread poller([&] {
    while (!stop.load()) {
      input.PollController(ports, 0);
      const int next = seen.load();
      if ((ports.GetInput(0).pressed & ControllerInput::Keypad(next % 10)) != 0) {
        seen.store(next + 1);
      }
    }
  });

  for (int tap = 0; tap < kTaps && !lost; ++tap) {
    const uint32_t xkb = kDigitKeys[tap % 10] + 8;
    keyboard.OnKeyEvent(xkb, true);
    keyboard.OnKeyEvent(xkb, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.load() <= tap) {
      if (std::chrono::steady_clock::now() > deadline) {
        lost = true;
        break;
      }
      std::this_thread::yield();
    }
  }
  stop = true;
  poller.join();
  EXPECT_FALSE(lost) << "tap " << seen.load() << " never reached the controller";
  EXPECT_EQ(seen.load(), kTaps);
}

}  // namespace
