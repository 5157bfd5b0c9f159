// SPDX-License-Identifier: MIT
// Bad input to the runner: scripts and golden pictures are read as the images are, from
// regular files of a bounded size, so that a pipe, a device, a file that is not text or a
// PNG whose header announces gigabytes is refused at once with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/digest/crc32.h"
#include "frontends/headless/input_script.h"
#include "tests/frontends/headless/runner_process.h"
#include "tests/support/watchdog.h"

namespace {

using namespace runner_test;

// Scripts are read as the images are: a pipe, a device or a file too large is refused at
// once, and so is one that is not text, naming the line.
TEST_F(HeadlessRun, ScriptsAreRegularFilesOfText) {
  const std::string cart = Cartridge();
  const std::string bios = CleanBios();
  const std::string fifo = Path("fifo.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = Path("huge.txt");
  std::ofstream(huge).close();
  fs::resize_file(huge, uint64_t{kMaxScriptBytes} + 1);
  const std::string binary = Write("binary.txt", {'1', ' ', '0', ' ', 'u', 'p', 0, '\n'});
  const struct {
    std::string input;
    std::string stdinPath;
    std::string fragment;
  } cases[] = {
      {fifo, "", "cannot read the input script " + fifo + ": it is not a regular file"},
      {"/dev/zero", "", "cannot read the input script /dev/zero: it is not a regular file"},
      {huge, "", "cannot read the input script " + huge + ": it is 16777217 bytes long"},
      {binary, "", "binary.txt: line 1: a NUL byte: the script is not text"},
      {"-", "/dev/zero", "cannot read the input script standard input: it holds more than the"},
      {"-", binary, "standard input: line 1: a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " < " + c.stdinPath);
    stdinPath = c.stdinPath;
    Result r;
    ExpectFinishes("the runner on " + c.input, [&] {
      r = Run({"--bios", bios, "--frames", "5", "--input", c.input, cart});
    });
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, c.fragment)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // An empty script is a script without events.
  stdinPath.clear();
  const Result empty =
      Run({"--bios", bios, "--frames", "5", "--input", WriteText("empty.txt", ""), cart});
  EXPECT_EQ(empty.status, 0) << empty.err;
}

// A PNG's header may announce any size: a golden far larger than the frame is a mismatch of
// sizes, found from its header alone, also with little memory; one that is no regular file
// is refused without waiting for a writer.
TEST_F(HeadlessDemo, GoldensAreReadWithinBounds) {
  // 66 bytes: the signature, a header of 1,000,000 x 1,431 RGB pixels (4.3 GB decoded), a
  // few bytes of data, the end.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto chunk = [&png](const char* type, std::vector<uint8_t> body) {
    const uint32_t length = static_cast<uint32_t>(body.size());
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(length >> (8 * i)));
    body.insert(body.begin(), type, type + 4);
    const uint32_t crc = Crc32Of(body.data(), body.size());
    png.insert(png.end(), body.begin(), body.end());
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  chunk("IHDR", {0x00, 0x0F, 0x42, 0x40, 0x00, 0x00, 0x05, 0x97, 8, 2, 0, 0, 0});
  chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  chunk("IEND", {});
  ASSERT_EQ(png.size(), 66u);
  const std::string huge = Write("huge.png", png);
  memoryLimitMb = 512;
  const Result r = Run(Args({"--expect-screenshot", "30:" + huge}));
  memoryLimitMb = 0;
  EXPECT_EQ(r.status, 8) << r.err;
  EXPECT_TRUE(Has(r.err, huge + " is 1000000x1431, frame 30 is 272x208")) << r.err;

  const std::string fifo = Path("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Result piped;
  ExpectFinishes("the runner on a FIFO golden", [&] {
    piped = Run(Args({"--expect-screenshot", "30:" + fifo}));
  });
  EXPECT_EQ(piped.status, 2);
  EXPECT_TRUE(Has(piped.err, "cannot read " + fifo + ": it is not a regular file")) << piped.err;
}

}  // namespace
