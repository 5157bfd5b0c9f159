// Host time to mix one emulated second of five voices at 48 kHz, every voice playing at its
// own rate and volume (one tone faster than the output rate), with the Super Game Module's
// sound chip playing too, rendered in device-sized buffers; best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/sound/ay8910.h"
#include "core/sound/mixer.h"
#include "core/sound/sound_generator.h"

int main() {
  constexpr int kRate = 48000;
  Mixer mixer(kRate);
  SoundGenerator generator;
  generator.SetAudioOutput(&mixer);
  if (generator.Open() == 0 || generator.IsSoundAvailable() == 0) {
    std::fprintf(stderr, "bench_sound: the voices could not be built\n");
    return 1;
  }
  generator.SetSoundOn(1);
  // Three tones at different periods and attenuations (channel 2 at period 36, 3.1 kHz),
  // the periodic noise on channel 3.
  for (uint8_t b : {0x8E, 0x0F, 0x92, 0xA5, 0x1A, 0xB4, 0xC4, 0x02, 0xD6, 0xF1}) {
    generator.WritePort(0xE0, b);
  }
  // The fifth voice, the white noise, is not on a channel; play it directly.
  SoundVoice* extra = generator.GetNoiseVoice(1);
  extra->SetVolume(-900);
  extra->SetFrequency(15000);
  extra->Play();

  // The module's chip: three tones, noise on C, A under a repeating envelope.
  Ay8910 ay;
  ay.Open(&mixer);
  ay.SetSoundOn(true);
  constexpr uint8_t kAyRegisters[] = {0xFE, 0x00, 0x7D, 0x01, 0x3F, 0x00, 0x0C,
                                      0x18, 0x10, 0x0C, 0x0A, 0x00, 0x02, 0x0E};
  for (int reg = 0; reg < 14; ++reg) {
    ay.WritePort(Ay8910::kAddressPort, static_cast<uint8_t>(reg));
    ay.WritePort(Ay8910::kWritePort, kAyRegisters[reg]);
  }

  std::vector<int16_t> buffer(1024);
  double best = 1e9;
  for (int run = 0; run < 30; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int done = 0; done < kRate; done += static_cast<int>(buffer.size())) {
      mixer.Render(buffer.data(), std::min<size_t>(buffer.size(), kRate - done));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
  }
  std::printf("mixer-ms-per-second %.3f ms\n", best);
  return 0;
}
