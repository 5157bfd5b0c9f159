// SPDX-License-Identifier: MIT
// The headless runner on the demo cartridge, on a test program that drives the chips itself,
// on one that leans on the boot ROM's OS routines (also with its sound recorded, as --audio
// does) and on a bank-switched one that checks its banks every frame: 3600 frames (one
// emulated minute), no screenshots, best of a few runs. The debug figure is the pvcollib
// program with one memory-write breakpoint that never triggers, on a byte of the RAM page
// its variables and stack are in (so that every write there leaves the CPU's loop) with
// a byte the program never writes there (the boot ROM's clearing writes it once, with 0).
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/debug/machine_debugger.h"
#include "frontends/headless/headless_runner.h"
#include "host/files/user_paths.h"

namespace {

// In the RAM page the program writes (its variables and stack), and a byte never written
// to it.
constexpr uint16_t kWatchedByte = 0x7100;
constexpr int16_t kNeverWritten = 0x5A;

double BestSpeed(const std::string& cartridge, const std::string& bios,
                 const std::string& audio = "", const Breakpoint* breakpoint = nullptr) {
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    HeadlessOptions options;
    options.cartridge = cartridge;
    options.bios = bios;
    options.frames = 3600;
    options.audio = audio;
    HeadlessRunner runner(options);
    if (breakpoint != nullptr) runner.Session().Debugger().Add(*breakpoint);
    if (runner.Run() != kExitOk || runner.Report().frames != options.frames) {
      std::fprintf(stderr, "bench_headless: %s: %s\n", cartridge.c_str(), runner.Error().c_str());
      return 0;
    }
    if (runner.Report().speed > best) best = runner.Report().speed;
  }
  return best;
}

}  // namespace

int main() {
  const std::string bin = ExecutableDirectory();
  const std::string bios = bin + "COLECO.ROM";
  std::printf("headless-demo-x-realtime %.0f x\n", BestSpeed(bin + "demo.rom", bios));
  std::printf("headless-rom-x-realtime %.0f x\n",
              BestSpeed(std::string(ZW_TESTDATA_DIR) + "/roms/cvbasic_example.rom", bios));
  std::printf("headless-pvcollib-x-realtime %.0f x\n",
              BestSpeed(std::string(ZW_TESTDATA_DIR) + "/roms/pvcollib_bunny.rom", bios));
  const std::string wav = (std::filesystem::temp_directory_path() / "zw-bench-audio.wav").string();
  std::printf("headless-audio-x-realtime %.0f x\n",
              BestSpeed(std::string(ZW_TESTDATA_DIR) + "/roms/pvcollib_bunny.rom", bios, wav));
  std::filesystem::remove(wav);
  const Breakpoint neverWritten{BreakpointKind::MemoryWrite, kWatchedByte, kWatchedByte, -1,
                                kNeverWritten};
  std::printf("headless-debug-x-realtime %.0f x\n",
              BestSpeed(std::string(ZW_TESTDATA_DIR) + "/roms/pvcollib_bunny.rom", bios, "",
                        &neverWritten));
  std::printf("headless-megacart-x-realtime %.0f x\n",
              BestSpeed(std::string(ZW_TESTDATA_DIR) + "/roms/megabanks_128k.rom", bios));
  return 0;
}
