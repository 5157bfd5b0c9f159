// SPDX-License-Identifier: MIT
// Both sound chips and the mix on a cycle counter of the test's own, standing in for the
// CPU's: a write comes at the cycle the counter shows, and Render runs emulated time in
// 10 ms slices as the headless runner does, taking the samples each slice completes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/sound/ay8910.h"
#include "core/sound/sound_generator.h"
#include "core/sound/sound_mix.h"

struct ChipRig {
  static constexpr int kRate = 48000;
  static constexpr uint32_t kClock = ConsoleMachine::kCpuClock;

  ChipRig() {
    mix.SetClock(kClock);
    mix.SetOutputRate(kRate);
    mix.SetSoundOn(1);
  }

  // A byte to the console chip's port, at the counter's cycle.
  void Psg(uint8_t value) { console.WritePort(0xFF, value); }
  void Psg(std::initializer_list<uint8_t> values) {
    for (const uint8_t value : values) Psg(value);
  }
  // A register of the module's chip.
  void Ay(int reg, uint8_t value) {
    module.WritePort(Ay8910::kAddressPort, static_cast<uint8_t>(reg));
    module.WritePort(Ay8910::kWritePort, value);
  }
  void AyTone(int channel, int period) {
    Ay(2 * channel, static_cast<uint8_t>(period));
    Ay(2 * channel + 1, static_cast<uint8_t>(period >> 8));
  }

  // The counter `cycles` on, ending a frame there; the samples it completed.
  std::vector<int16_t> RunCycles(uint32_t cycles) {
    now += cycles;
    mix.EndFrame(now);
    std::vector<int16_t> out;
    mix.TakeSamples(out);
    return out;
  }
  std::vector<int16_t> Render(double seconds) {
    std::vector<int16_t> out;
    const auto total = static_cast<uint64_t>(seconds * kClock);
    for (uint64_t done = 0; done < total; done += kClock / 100) {
      const auto step = static_cast<uint32_t>(std::min<uint64_t>(kClock / 100, total - done));
      const std::vector<int16_t> part = RunCycles(step);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }

  uint32_t now = 0;
  SoundGenerator console;
  Ay8910 module;
  SoundMix mix{console, module, &now};
};
