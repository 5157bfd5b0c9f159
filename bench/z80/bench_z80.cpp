// Emulated Z80 speed on the documented-flags exerciser: every group whose instructions are
// valid here, run to completion. Prints "z80-mhz <value> MHz" (emulated cycles per host
// second); diagnostics go to stderr.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/z80/zex_harness.h"

// With arguments, only the groups of those indexes run (for profiling one workload).
int main(int argc, char** argv) {
  const std::string path = std::string(ZW_TESTDATA_DIR) + "/z80/zex/zexdoc.com";
  z80test::ZexHarness zex;
  if (!zex.Load(path)) {
    std::fprintf(stderr, "bench_z80: cannot load %s\n", path.c_str());
    return 1;
  }
  std::vector<z80test::ZexHarness::Group> groups;
  for (size_t k = 0; k < zex.groups.size(); ++k) {
    const auto& g = zex.groups[k];
    bool wanted = argc < 2;
    for (int a = 1; a < argc; ++a) wanted = wanted || std::stoul(argv[a]) == k;
    if (wanted && !z80test::UsesInvalidForms(g.name)) groups.push_back(g);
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
  std::printf("z80-mhz %.0f MHz\n",
              static_cast<double>(zex.emulatedCycles) / elapsed.count() / 1e6);
  return 0;
}
