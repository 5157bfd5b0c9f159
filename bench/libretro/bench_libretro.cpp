// SPDX-License-Identifier: MIT
// The libretro core's states as run-ahead and rewind use them, on a 1 MB MegaCart: none is
// among the shared cartridges, so one is made here from megabanks_128k.rom repeated eight
// times (64 banks; the program's bank selects reach the same banks of each copy, and it
// checks them all every frame). The core is driven as a front end drives it, without a
// picture shown or sound played.
//
//   libretro-serialize-us       one retro_serialize into the front end's buffer (median)
//   libretro-unserialize-us     one retro_unserialize of it (median)
//   libretro-plain-fps          retro_run calls a second, nothing else
//   libretro-runahead2-fps      retro_run calls a second with a run-ahead of 2 frames, as a
//                               front end does it each frame: serialize, run 2 frames,
//                               unserialize, run 1 frame
//   libretro-runahead2-overhead-percent
//                               what the run-ahead's states add to its 3 frames' running
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/libretro/retro_core.h"
#include "host/files/image_file.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Environment(unsigned command, void*) {
  return command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT;
}
void Video(const void*, unsigned, unsigned, size_t) {}
size_t Audio(const int16_t*, size_t frames) {
  return frames;
}
void InputPoll() {}
int16_t Input(unsigned, unsigned, unsigned, unsigned) {
  return 0;
}
void Log(retro_log_level level, const char* format, ...) {
  if (level < RETRO_LOG_WARN) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// The median of `count` timings of `work`, in microseconds.
template <typename Work>
double Median(int count, Work work) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(Microseconds(Clock::now() - start));
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const std::string source = std::string(ZW_TESTDATA_DIR) + "/roms/megabanks_128k.rom";
  const ImageData bank = ReadImageFile(source, 1 << 20);
  if (!bank.problem.empty()) {
    std::fprintf(stderr, "bench_libretro: %s: %s\n", source.c_str(), bank.problem.c_str());
    return 1;
  }
  std::vector<uint8_t> megaCart;
  while (megaCart.size() < (size_t{1} << 20)) {
    megaCart.insert(megaCart.end(), bank.data.get(), bank.data.get() + bank.length);
  }

  FrontEnd frontEnd;
  frontEnd.environment = &Environment;
  frontEnd.videoRefresh = &Video;
  frontEnd.audioBatch = &Audio;
  frontEnd.inputPoll = &InputPoll;
  frontEnd.inputState = &Input;
  frontEnd.log = &Log;
  RetroCore core(frontEnd);
  const retro_game_info game{"megacart_1m.rom", megaCart.data(), megaCart.size(), nullptr};
  if (!core.Load(game)) return 1;
  for (int i = 0; i < 300; ++i) core.Run();

  std::vector<uint8_t> state(core.GetStateSize());
  bool ok = true;
  const double serialize =
      Median(2001, [&] { ok = core.SaveState(state.data(), state.size()) && ok; });
  const double unserialize =
      Median(2001, [&] { ok = core.LoadState(state.data(), state.size()) && ok; });

  // Plain and run-ahead in turns, so that both meet the same load of the machine; each
  // block's frames take a few milliseconds, its median per 3 frames is taken.
  std::vector<double> plain;
  std::vector<double> ahead;
  for (int block = 0; block < 40; ++block) {
    plain.push_back(Median(25, [&] {
      for (int i = 0; i < 3; ++i) core.Run();
    }));
    ahead.push_back(Median(25, [&] {
      ok = core.SaveState(state.data(), state.size()) && ok;
      core.Run();
      core.Run();
      ok = core.LoadState(state.data(), state.size()) && ok;
      core.Run();
    }));
  }
  if (!ok) {
    std::fprintf(stderr, "bench_libretro: a state was not saved or loaded\n");
    return 1;
  }
  std::nth_element(plain.begin(), plain.begin() + plain.size() / 2, plain.end());
  std::nth_element(ahead.begin(), ahead.begin() + ahead.size() / 2, ahead.end());
  const double plainUs = plain[plain.size() / 2];
  const double aheadUs = ahead[ahead.size() / 2];

  std::printf("libretro-serialize-us %.1f us\n", serialize);
  std::printf("libretro-unserialize-us %.1f us\n", unserialize);
  std::printf("libretro-plain-fps %.0f frames/s\n", 3e6 / plainUs);
  std::printf("libretro-runahead2-fps %.0f frames/s\n", 3e6 / aheadUs);
  std::printf("libretro-runahead2-overhead-percent %.1f %%\n", 100.0 * (aheadUs / plainUs - 1));
  return 0;
}
