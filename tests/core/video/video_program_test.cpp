// SPDX-License-Identifier: MIT
// A small Z80 program of our own in the BIOS slot drives the video processor through the
// console: it sets up Graphics1 with two overlapping sprites, enables the display and the
// frame interrupt, and logs every status byte its NMI handler reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "host/files/image_file.h"
#include "tests/core/video/video_test_support.h"

namespace {

using namespace video_test;
namespace fs = std::filesystem;

constexpr uint16_t kCount = 0x7000;    // NMIs taken
constexpr uint16_t kLogNext = 0x7004;  // where the handler stores the next status byte
constexpr uint16_t kLog = 0x7010;      // the status bytes read, one per NMI
constexpr size_t kR1Value = 0x0223;    // the value written to R1, last of the register pairs

std::vector<uint8_t> Program() {
  std::vector<uint8_t> image(0x0225, 0x00);
  auto put = [&image](size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) image[at++] = b;
  };
  put(0x0000, {
                  0xF3,              // DI
                  0x31, 0x00, 0x74,  // LD SP,0x7400
                  0xC3, 0x00, 0x01,  // JP 0x0100
              });
  put(0x0066, {
                  0xF5,              // PUSH AF
                  0xE5,              // PUSH HL
                  0xDB, 0xBF,        // IN A,(0xBF)      status read
                  0x2A, 0x04, 0x70,  // LD HL,(0x7004)
                  0x77,              // LD (HL),A
                  0x23,              // INC HL
                  0x22, 0x04, 0x70,  // LD (0x7004),HL
                  0x21, 0x00, 0x70,  // LD HL,0x7000
                  0x34,              // INC (HL)
                  0xE1,              // POP HL
                  0xF1,              // POP AF
                  0xED, 0x45,        // RETN
              });
  put(0x0100, {
                  0xAF,              // XOR A
                  0x32, 0x00, 0x70,  // LD (0x7000),A
                  0x21, 0x10, 0x70,  // LD HL,0x7010
                  0x22, 0x04, 0x70,  // LD (0x7004),HL
                  0x21, 0x00, 0x02,  // LD HL,0x0200
                  0x0E, 0xBF,        // LD C,0xBF
                  0x06, 0x02,        // LD B,2
                  0xED, 0xB3,        // OTIR             write address 0x3800
                  0x0E, 0xBE,        // LD C,0xBE
                  0x06, 0x08,        // LD B,8
                  0xED, 0xB3,        // OTIR             sprite pattern 0
                  0x0E, 0xBF,        // LD C,0xBF
                  0x06, 0x02,        // LD B,2
                  0xED, 0xB3,        // OTIR             write address 0x1B00
                  0x0E, 0xBE,        // LD C,0xBE
                  0x06, 0x09,        // LD B,9
                  0xED, 0xB3,        // OTIR             two sprites and the terminator
                  0x0E, 0xBF,        // LD C,0xBF
                  0x06, 0x10,        // LD B,16
                  0xED, 0xB3,        // OTIR             R0, R2-R7, then R1
                  0x76,              // HALT
                  0x18, 0xFD,        // JR -3            back to the HALT
              });
  put(0x0200, {
                  0x00, 0x78,                                      // address 0x3800, write
                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // a solid 8 x 8 pattern
                  0x00, 0x5B,                                      // address 0x1B00, write
                  99,   120,  0,    0x0F,                          // sprite 0: white
                  99,   124,  0,    0x08,                          // sprite 1: medium red
                  0xD0,                                            // end of the list
                  0x00, 0x80,                                      // R0 = 0x00
                  0x06, 0x82,                                      // R2: names 0x1800
                  0x80, 0x83,                                      // R3: colours 0x2000
                  0x00, 0x84,                                      // R4: patterns 0x0000
                  0x36, 0x85,                                      // R5: sprites 0x1B00
                  0x07, 0x86,                                      // R6: patterns 0x3800
                  0x04, 0x87,                                      // R7: backdrop dark blue
                  0xE0, 0x81,                                      // R1: display, NMI
              });
  return image;
}

class TempFile {
 public:
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    std::string pattern = (fs::temp_directory_path() / "zw-video-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    path = pattern;
    if (fd >= 0) close(fd);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { fs::remove(path); }
  std::string path;
};

struct ProgramCase {
  const char* name;
  uint8_t r1;
  int frames;
  std::vector<uint8_t> statusLog;  // what the handler read, in order
  uint8_t finalStatus;
};

class VideoProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(VideoProgramTest, NmiCountStatusAndPicture) {
  const ProgramCase& c = GetParam();
  std::vector<uint8_t> image = Program();
  image[kR1Value] = c.r1;
  TempFile bios(image);

  auto machine = std::make_unique<ConsoleMachine>();
  ASSERT_EQ(machine->Initialize(), 1);
  ASSERT_EQ(machine->LoadBios(ReadImageFile(bios.path, ConsoleMachine::kMaxBiosLength)),
            image.size());
  // A little past the last boundary, so that every one of them is processed.
  machine->Run(ConsoleMachine::kDefaultPeriodCycles * static_cast<uint32_t>(c.frames) + 1000);

  const Z80Cpu& cpu = machine->GetCpu();
  EXPECT_EQ(cpu.ReadMemory(kCount), c.statusLog.size());
  const uint16_t logEnd =
      static_cast<uint16_t>(cpu.ReadMemory(kLogNext) | (cpu.ReadMemory(kLogNext + 1) << 8));
  ASSERT_EQ(logEnd, kLog + c.statusLog.size());
  for (size_t i = 0; i < c.statusLog.size(); ++i) {
    EXPECT_EQ(cpu.ReadMemory(static_cast<uint16_t>(kLog + i)), c.statusLog[i]) << "NMI " << i;
  }

  const VideoProcessor& vdp = machine->GetVideoProcessor();
  EXPECT_EQ(vdp.GetStatus(), c.finalStatus);
  EXPECT_EQ(vdp.GetScreenMode(), ScreenMode::Graphics1);
  EXPECT_TRUE(vdp.IsDisplayEnabled());
  EXPECT_EQ(vdp.IsNmiEnabled(), (c.r1 & 0x20) != 0);

  // Backdrop everywhere (every name is 0 with a blank pattern and colour byte 0, and the
  // border), sprite 0 over sprite 1 where they overlap.
  const PixelLayout layout = Layout888();
  Frame frame(32);
  ASSERT_TRUE(frame.Render(machine->GetVideoProcessor(), &layout));
  EXPECT_TRUE(FrameMatches(frame, [&](int x, int y) -> uint32_t {
    const int px = x - 8, py = y - 8;
    if (py >= 100 && py < 108) {
      if (px >= 120 && px < 128) return 0xE0E0E0;  // white
      if (px >= 128 && px < 132) return 0xE02020;  // medium red
    }
    return 0x2020E0;  // dark blue
  }));
}

// Each frame sets the frame and collision flags (sprite number 2, the terminator's); the
// handler's status read returns them and clears both, so each frame brings its NMI.
const ProgramCase kProgramCases[] = {
    {"NmiEnabled", 0xE0, 5, {0xA2, 0xA2, 0xA2, 0xA2, 0xA2}, 0x02},
    {"NmiDisabled", 0xC0, 5, {}, 0xA2},
};

INSTANTIATE_TEST_SUITE_P(Programs, VideoProgramTest, testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
