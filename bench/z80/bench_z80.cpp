// SPDX-License-Identifier: MIT
// Emulated Z80 speed on the documented-flags exerciser: every group whose instructions are
// valid here, run to completion on a bare Z80 (no wait states). Prints
// "z80-zexdoc-seconds <value> s" (host seconds for the whole run) and "z80-mhz <value> MHz"
// (emulated cycles per host second); diagnostics go to stderr.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/zex/zex_harness.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: bench_z80 [--help] [GROUP...]\n"
      "Runs the documented-flags exerciser (zexdoc.com from the test data) on a bare Z80 and\n"
      "prints z80-zexdoc-seconds (host seconds for the run) and z80-mhz (emulated MHz).\n"
      "GROUP: an index into the exerciser's table of test groups; with GROUPs only those\n"
      "run, for profiling one workload. Groups built on forms that trap here never run.\n",
      out);
}

// A whole decimal number below `count`, or false.
bool ParseIndex(const char* text, size_t count, size_t& index) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, index);
  return error == std::errc{} && stop == end && stop != text && index < count;
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--help") == 0 || std::strcmp(argv[a], "-h") == 0) {
      PrintUsage(stdout);
      return 0;
    }
  }
  const std::string path = std::string(ZW_TESTDATA_DIR) + "/z80/zex/zexdoc.com";
  z80test::ZexHarness zex;
  if (!zex.Load(path)) {
    std::fprintf(stderr, "bench_z80: cannot load %s\n", path.c_str());
    return 1;
  }
  const size_t count = zex.groups.size();
  std::vector<bool> wanted(count, argc < 2);
  for (int a = 1; a < argc; ++a) {
    size_t index = 0;
    if (!ParseIndex(argv[a], count, index)) {
      std::fprintf(stderr, "bench_z80: not a group index (0-%zu): %s\n", count - 1, argv[a]);
      PrintUsage(stderr);
      return 2;
    }
    wanted[index] = true;
  }
  std::vector<z80test::ZexHarness::Group> groups;
  for (size_t k = 0; k < count; ++k) {
    if (wanted[k] && !z80test::UsesInvalidForms(zex.groups[k].name))
      groups.push_back(zex.groups[k]);
  }
  zex.Select(groups);

  const auto start = std::chrono::steady_clock::now();
  zex.Run(uint64_t{100'000'000'000});
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

  const bool passed = zex.finished && zex.output.find("ERROR") == std::string::npos;
  std::fprintf(stderr, "bench_z80: %zu groups, %llu cycles in %.2f s%s\n", groups.size(),
               static_cast<unsigned long long>(zex.emulatedCycles), elapsed.count(),
               passed ? "" : " (exerciser FAILED)");
  if (!passed) {
    std::fputs(zex.output.c_str(), stderr);
    return 1;
  }
  std::printf("z80-zexdoc-seconds %.2f s\n", elapsed.count());
  std::printf("z80-mhz %.0f MHz\n",
              static_cast<double>(zex.emulatedCycles) / elapsed.count() / 1e6);
  return 0;
}
