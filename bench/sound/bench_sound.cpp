// SPDX-License-Identifier: MIT
// Host time to make one emulated second of both sound chips' output at 48 kHz: the
// console's chip with three tones (one at 3.1 kHz) and white noise, the module's with
// three tones, noise on C and channel A under a repeating envelope, run in frames of the
// console's length as the machine ends them; best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/sound/ay8910.h"
#include "core/sound/sound_generator.h"
#include "core/sound/sound_mix.h"

int main() {
  constexpr uint32_t kClock = ConsoleMachine::kCpuClock;
  constexpr uint32_t kFrame = ConsoleMachine::kDefaultPeriodCycles;
  uint32_t now = 0;
  SoundGenerator console;
  Ay8910 module;
  SoundMix mix(console, module, &now);
  mix.SetClock(kClock);
  mix.SetOutputRate(48000);
  mix.SetSoundOn(1);
  for (const uint8_t b : {0x8E, 0x0F, 0x92, 0xA5, 0x1A, 0xB4, 0xC4, 0x02, 0xD6, 0xE4, 0xF1}) {
    console.WritePort(0xE0, b);
  }
  constexpr uint8_t kAyRegisters[] = {0xFE, 0x00, 0x7D, 0x01, 0x3F, 0x00, 0x0C,
                                      0x18, 0x10, 0x0C, 0x0A, 0x00, 0x02, 0x0E};
  for (int reg = 0; reg < 14; ++reg) {
    module.WritePort(Ay8910::kAddressPort, static_cast<uint8_t>(reg));
    module.WritePort(Ay8910::kWritePort, kAyRegisters[reg]);
  }

  std::vector<int16_t> samples;
  samples.reserve(48000 * 2);
  double best = 1e9;
  for (int run = 0; run < 30; ++run) {
    samples.clear();
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t done = 0; done < kClock; done += kFrame) {
      now += std::min(kFrame, kClock - done);
      mix.EndFrame(now);
      mix.TakeSamples(samples);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
  }
  if (samples.size() < 47990) {
    std::fprintf(stderr, "bench_sound: %zu samples for a second\n", samples.size());
    return 1;
  }
  std::printf("mixer-ms-per-second %.3f ms\n", best);
  return 0;
}
