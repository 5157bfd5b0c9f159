// SPDX-License-Identifier: MIT
// The runner's debugging options: the trace, stops at an address, the label files and the
// checks of memory after the run, each with its status and its place in the report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frontends/headless/runner_process.h"

namespace {

using namespace runner_test;

// The tests share one tiny boot program whose course is known exactly: two instructions in five
// bytes, then a jump to itself at $0005. Addresses, cycle counts and the byte left in RAM can
// therefore be written out as constants.
class HeadlessDebug : public HeadlessRun {
 protected:
  // LD A,$A5; LD ($7123),A; then JR $ at $0005.
  std::string StoreBios() { return Bios("store.rom", {0x3E, 0xA5, 0x32, 0x23, 0x71}); }
  // Names the two addresses that matter: the endless loop and the byte the program stores to.
  std::string Symbols() { return WriteText("names.sym", "0005 spin\n7123 score\n"); }
  // Puts the boot ROM and a run of 3 frames before the case's options and the cartridge after
  // them. The messages that speak of 3 frames depend on this number.
  Result RunStore(std::vector<std::string> more) {
    more.insert(more.begin(), {"--bios", StoreBios(), "--frames", "3"});
    more.push_back(Cartridge());
    return Run(more);
  }
};

TEST_F(HeadlessDebug, TraceHasALineForEveryInstructionInTheReadmesFormat) {
  const std::string trace = Path("trace.txt");
  const Result r = RunStore({"--trace", trace, "--symbols", Symbols()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(ReadAll(trace));
  // The first four lines are checked by their text; the stream then stands at the fifth, where the
  // counting goes on.
  std::vector<std::string> first(4);
  for (std::string& line : first) std::getline(lines, line);
  // The cycles of each (with the console's M1 wait state): 8, 14, then 13 a JR.
  EXPECT_EQ(first[0],
            "         0  0000  3E A5        LD A,$A5                  AF=0000 BC=0000 DE=0000 "
            "HL=0000 IX=0000 IY=0000 SP=F000 F=......");
  EXPECT_EQ(first[1],
            "         8  0002  32 23 71     LD (score),A              AF=A500 BC=0000 DE=0000 "
            "HL=0000 IX=0000 IY=0000 SP=F000 F=......");
  EXPECT_EQ(first[2].substr(0, 42), "        22  0005  18 FE        JR spin    ");
  EXPECT_EQ(first[3].substr(0, 16), "        35  0005");
  // Three frames of JR $ after the two stores.
  size_t count = 2;
  for (std::string line; std::getline(lines, line);) ++count;
  // The same program runs again without a trace to get its total of cycles. Of these, 22 belong to
  // the first two instructions and each jump takes 13, which gives the number of passes through
  // the loop.
  const uint64_t cycles = nlohmann::json::parse(
      Run({"--bios", StoreBios(), "--frames", "3", "--json", Cartridge()}).out)["cycles"];
  EXPECT_NEAR(static_cast<double>(count), 2 + (cycles - 22) / 13.0, 2.0);
}

TEST_F(HeadlessDebug, UntilEndsTheRunThereAndBreakFailsIt) {
  // The loop is reached after 22 cycles, long before the first frame ends, so the report counts 0
  // frames. Stopping there is the success asked for, hence status 0.
  const Result until = RunStore({"--symbols", Symbols(), "--until", "spin", "--json"});
  ASSERT_EQ(until.status, 0) << until.err;
  const auto report = nlohmann::json::parse(until.out);
  EXPECT_EQ(report["frames"], 0);
  EXPECT_EQ(report["stop"]["reason"], "until");
  EXPECT_EQ(report["stop"]["pc"], 0x0005);
  EXPECT_EQ(report["stop"]["symbol"], "spin");
  EXPECT_EQ(report["stop"]["instruction"], "JR spin");

  // Without the label file the same instruction is shown as JR $0005 instead of JR spin. The
  // report is still printed although the run fails.
  const Result brk = RunStore({"--break", "$0005"});
  EXPECT_EQ(brk.status, 12) << brk.err;
  EXPECT_TRUE(Has(brk.out, " stop break 0005")) << brk.out;
  EXPECT_TRUE(Has(brk.err, "stopped at the --break address 0005 after 0 frames: JR $0005"))
      << brk.err;

  // The program never leaves its loop at $0005, so the run goes its full length, the stop's reason
  // is "frames" and the status tells that the address was missed.
  const Result never = RunStore({"--until", "0x1234", "--json"});
  EXPECT_EQ(never.status, 13) << never.err;
  EXPECT_EQ(nlohmann::json::parse(never.out)["stop"]["reason"], "frames");
  EXPECT_TRUE(Has(never.err, "the --until address 0x1234 was never reached in 3 frames"))
      << never.err;
  // A break reached comes before an until never reached.
  EXPECT_EQ(RunStore({"--break", "5", "--until", "0x1234"}).status, 12);
}

TEST_F(HeadlessDebug, ExpectRamPassesOrNamesEachByteThatDiffers) {
  // The second check reads the stored byte through another address: $7123 and $6123 are $1000
  // apart, a multiple of the 1 KB of RAM, so both fall on offset $123.
  const Result pass = RunStore({"--symbols", Symbols(), "--expect-ram", "score=$A5", "--expect-ram",
                                "0x6123=0xA5", "--json"});
  ASSERT_EQ(pass.status, 0) << pass.err;
  const auto checks = nlohmann::json::parse(pass.out)["expect_ram"];
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0]["address"], 0x7123);
  EXPECT_EQ(checks[0]["ok"], true);
  EXPECT_EQ(checks[1]["address"], 0x6123);  // the RAM's mirror

  // One check of each kind: $7123 holds the stored A5 and fails, while $7124, which the program
  // does not write, holds FF and passes. That gives 1/2 in the report, and the error must leave
  // the passing address out.
  const Result fail = RunStore({"--expect-ram", "$7123=$00", "--expect-ram", "$7124=$FF"});
  EXPECT_EQ(fail.status, 14) << fail.err;
  EXPECT_TRUE(Has(fail.err, "--expect-ram: 7123 holds A5, not 00")) << fail.err;
  EXPECT_FALSE(Has(fail.err, "7124")) << fail.err;
  EXPECT_TRUE(Has(fail.out, " expect-ram 1/2")) << fail.out;
}

TEST_F(HeadlessDebug, BadAddressesAndSymbolFilesAreUsageErrors) {
  const std::string notSymbols = WriteText("bad.sym", "this is not a label file\n");
  // In the --expect-ram cases, the first has no byte at all and the second has $123, which does
  // not fit in one.
  const struct {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{"--break", "nowhere"}, "--break nowhere: not an address"},
      {{"--until", "$8000@x"}, "the bank after @ is not a number"},
      {{"--expect-ram", "$7000"}, "--expect-ram $7000: expected ADDRESS=BYTE"},
      {{"--expect-ram", "$7000=$123"}, "expected ADDRESS=BYTE"},
      {{"--symbols", Path("none.sym")}, "cannot read the symbol file " + Path("none.sym")},
      {{"--symbols", notSymbols}, "the symbol file " + notSymbols + " cannot be used"},
  };
  for (const auto& c : cases) {
    const Result r = RunStore(c.args);
    EXPECT_EQ(r.status, 2) << c.fragment;
    EXPECT_TRUE(Has(r.err, c.fragment)) << r.err;
  }
  // The option itself is well formed and only the directory is missing, so this is status 5 and
  // not the usage errors' 2.
  const Result unwritable = RunStore({"--trace", Path("no/such/dir/trace.txt")});
  EXPECT_EQ(unwritable.status, 5) << unwritable.err;
  EXPECT_TRUE(Has(unwritable.err, "cannot write the trace")) << unwritable.err;
}

}  // namespace
