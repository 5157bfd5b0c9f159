// zantorwin-headless: runs a cartridge without a window or a sound device.
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/headless/headless_runner.h"

int main(int argc, char** argv) {
  HeadlessOptions options;
  std::vector<std::string> screenshotsAt;

  CLI::App app{"Runs a ColecoVision cartridge headless and reports how it ran.",
               "zantorwin-headless"};
  app.add_option("CARTRIDGE", options.cartridge, "cartridge image (.rom)")->required();
  app.add_option("--bios", options.bios, "boot ROM; default: COLECO.ROM beside the executable");
  app.add_option("--frames", options.frames, "NMI periods to run")->default_val(600);
  app.add_option("--input", options.inputFile,
                 "controller script: one event a line, \"FRAME CONTROLLER INPUT down|up\"");
  app.add_option("--screenshot", options.screenshot, "PNG of the picture after the last frame");
  app.add_option("--screenshot-at", screenshotsAt, "N:FILE, the same after frame N; repeatable")
      ->allow_extra_args(false);
  app.add_option("--depth", options.depth, "depth used for rendering screenshots")
      ->default_val(32)
      ->check(CLI::IsMember({8, 16, 24, 32}));
  app.add_option("--audio", options.audio, "WAV (16-bit, 48 kHz, mono) of the mixed voices");
  app.add_option("--vram", options.vram, "the 16 KB of video memory after the last frame");
  app.add_flag("--json", options.json, "the report as one JSON object instead of a line");

  try {
    app.parse(argc, argv);
    for (const std::string& entry : screenshotsAt) {
      const size_t colon = entry.find(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size()) {
        throw CLI::ValidationError("--screenshot-at", "expected N:FILE, got \"" + entry + "\"");
      }
      const std::string number = entry.substr(0, colon);
      if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) {
        throw CLI::ValidationError("--screenshot-at", "bad frame number \"" + number + "\"");
      }
      options.screenshotsAt.emplace_back(static_cast<uint32_t>(std::stoul(number)),
                                         entry.substr(colon + 1));
    }
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << "zantorwin-headless: " << e.what() << "\n\n" << app.help();
    return kExitUsage;
  }

  HeadlessRunner runner(options);
  const int status = runner.Run();
  if (status == kExitUsage) {
    std::cerr << "zantorwin-headless: " << runner.Error() << "\n\n" << app.help();
    return status;
  }
  if (status != kExitOk && status != kExitOutput) {
    std::cerr << runner.Error() << "\n";
    return status;
  }
  const HeadlessReport& report = runner.Report();
  std::cout << (options.json ? report.ToJson() : report.ToLine()) << "\n";
  if (status != kExitOk) std::cerr << "zantorwin-headless: " << runner.Error() << "\n";
  return status;
}
