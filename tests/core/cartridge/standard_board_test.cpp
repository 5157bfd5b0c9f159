// SPDX-License-Identifier: MIT
// The standard board through the CPU's accesses: the image at 0x8000, 0xFF past it up to
// 0xFFFF, writes ignored, and no selects anywhere.
#include <gtest/gtest.h>

#include <vector>

#include "tests/core/cartridge/cartridge_images.h"
#include "tests/support/mapped_machine.h"

namespace {

using cartridge_images::Standard;

using StandardMachine = MappedMachine;

TEST_F(StandardMachine, ShowsTheImageThenFF) {
  const struct {
    uint32_t size;
    uint16_t address;
    uint8_t expected;
  } cases[] = {
      {0x100, 0x8000, 0x55},  {0x100, 0x80FF, 0x11},  {0x100, 0x8100, 0xFF},
      {0x100, 0xC000, 0xFF},  {0x100, 0xFFC1, 0xFF},  {0x100, 0xFFFF, 0xFF},
      {0x4001, 0xC000, 0x11}, {0x4001, 0xC001, 0xFF}, {0x8000, 0xFFC1, 0x11},
      {0x8000, 0xFFFF, 0x11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, " << std::hex << c.address);
    ASSERT_EQ(Load(Standard(c.size)), c.size);
    EXPECT_STREQ(machine.GetCartridgeBoardName(), "standard");
    Write(c.address, 0x00);
    EXPECT_EQ(Read(c.address), c.expected);
    EXPECT_EQ(Peek(c.address), c.expected);
    // The select addresses of a MegaCart change nothing here.
    Read(0xFFC1);
    EXPECT_EQ(Read(0x8000), 0x55);
  }
}

TEST_F(StandardMachine, NoCartridgeReadsFF) {
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "none");
  EXPECT_EQ(machine.GetCartridgeBoard(), nullptr);
  EXPECT_EQ(machine.GetCartridgeImage(), nullptr);
  EXPECT_EQ(machine.GetCartridgeLength(), 0u);
  // A refused image leaves none.
  EXPECT_EQ(Load(Standard(16, 0x12, 0x34)), 0u);
  EXPECT_STREQ(machine.GetCartridgeBoardName(), "none");
  EXPECT_EQ(machine.GetCartridgeImage(), nullptr);
  for (const uint16_t at : {0x8000, 0xC000, 0xFFC1, 0xFFFF}) {
    EXPECT_EQ(Read(at), 0xFF) << std::hex << at;
  }
}

}  // namespace
