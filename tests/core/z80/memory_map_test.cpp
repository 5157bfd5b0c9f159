// SPDX-License-Identifier: MIT
// The page map as the execution loop sees it: separate read and write blocks, pages served
// by the memory handler (bytes and words, a word across a page boundary), and maps changed
// from inside a port write, a handler access and the trap callback, which hold from the
// next access on.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/core/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;

// Answers reads with the low byte of the address plus `offset`, records every access and
// may run an action on a read.
class RecordingHandler : public MemoryHandler {
 public:
  struct Access {
    uint16_t address;
    uint8_t value;
    bool write;
    bool operator==(const Access&) const = default;
  };
  uint8_t ReadMemory(uint16_t address) override {
    const auto value = static_cast<uint8_t>(address + offset);
    accesses.push_back({address, value, false});
    if (onRead) onRead(address);
    return value;
  }
  void WriteMemory(uint16_t address, uint8_t value) override {
    accesses.push_back({address, value, true});
  }
  uint8_t offset = 0;
  std::vector<Access> accesses;
  std::function<void(uint16_t)> onRead;
};

// Runs `code` at 0x0100 for `steps` passes.
class MemoryMap : public testing::Test {
 protected:
  void SetUp() override { cpu.SetMemoryHandler(&handler); }
  void Run(const std::vector<uint8_t>& code, int steps) {
    t.Load(0x0100, code);
    cpu.regs.pc = 0x0100;
    for (int k = 0; k < steps; ++k) cpu.Step();
  }
  static constexpr int Page(uint16_t address) { return address >> Z80Cpu::kPageShift; }

  TestCpu t;
  Z80Cpu& cpu = t.cpu;
  RecordingHandler handler;
  std::array<uint8_t, Z80Cpu::kPageSize> readBlock{};
  std::array<uint8_t, Z80Cpu::kPageSize> writeBlock{};
};

TEST_F(MemoryMap, ReadsAndWritesGoToTheirOwnBlocks) {
  readBlock[0x010] = 0x5A;
  readBlock[0x011] = 0x12;
  cpu.MapPage(Page(0x8000), readBlock.data(), writeBlock.data());
  // LD A,(8010h); LD HL,(8010h); LD (8020h),A; LD (8030h),HL
  Run({0x3A, 0x10, 0x80, 0x2A, 0x10, 0x80, 0x32, 0x20, 0x80, 0x22, 0x30, 0x80}, 4);
  EXPECT_EQ(cpu.regs.af.b.h, 0x5A);
  EXPECT_EQ(cpu.regs.hl.w, 0x125A);
  EXPECT_EQ(writeBlock[0x020], 0x5A);
  EXPECT_EQ(writeBlock[0x030], 0x5A);
  EXPECT_EQ(writeBlock[0x031], 0x12);
  EXPECT_EQ(readBlock[0x020], 0x00);
  EXPECT_TRUE(handler.accesses.empty());
}

// Bytes and words through the handler, low byte first; the registers around the accesses
// are kept.
TEST_F(MemoryMap, HandlerPagesServeBytesAndWords) {
  cpu.MapPage(Page(0xFC00), nullptr, nullptr);
  handler.offset = 0x40;
  cpu.regs.bc.w = 0x1234;
  cpu.regs.de.w = 0x5678;
  cpu.regs.sp = 0xFF10;
  // LD HL,FF00h; ADD A,(HL); PUSH DE; POP BC
  Run({0x21, 0x00, 0xFF, 0x86, 0xD5, 0xC1}, 4);
  const std::vector<RecordingHandler::Access> want = {{0xFF00, 0x40, false},
                                                      {0xFF0E, 0x78, true},
                                                      {0xFF0F, 0x56, true},
                                                      {0xFF0E, 0x4E, false},
                                                      {0xFF0F, 0x4F, false}};
  EXPECT_EQ(handler.accesses, want);
  EXPECT_EQ(cpu.regs.af.b.h, 0x40);
  EXPECT_EQ(cpu.regs.bc.w, 0x4F4E);
  EXPECT_EQ(cpu.regs.de.w, 0x5678);
  EXPECT_EQ(cpu.regs.hl.w, 0xFF00);
  EXPECT_EQ(cpu.regs.sp, 0xFF10);
  EXPECT_EQ(cpu.regs.pc, 0x0106);
}

// A word whose low byte ends a mapped page and whose high byte starts a handler page.
TEST_F(MemoryMap, AWordAcrossAPageBoundary) {
  cpu.MapPage(Page(0x8400), nullptr, nullptr);
  cpu.WriteMemory(0x83FF, 0xCD);
  handler.offset = 0x10;
  cpu.regs.bc.w = 0xBEEF;
  Run({0x2A, 0xFF, 0x83,         // LD HL,(83FFh)
       0xED, 0x43, 0xFF, 0x83},  // LD (83FFh),BC
      2);
  EXPECT_EQ(cpu.regs.hl.w, 0x10CD);
  EXPECT_EQ(cpu.GetMemory()[0x83FF], 0xEF);
  const std::vector<RecordingHandler::Access> want = {{0x8400, 0x10, false}, {0x8400, 0xBE, true}};
  EXPECT_EQ(handler.accesses, want);
}

// Maps a block over 0x4000 on an OUT: the next instruction's fetch comes from it.
class RemappingPorts : public z80test::ScriptedPorts {
 public:
  void WritePort(int port, uint8_t value) override {
    ScriptedPorts::WritePort(port, value);
    cpu->MapPage(0x4000 >> Z80Cpu::kPageShift, block, block);
  }
  Z80Cpu* cpu = nullptr;
  uint8_t* block = nullptr;
};

TEST(MemoryMapChanges, AnOutThatRemapsHoldsFromTheNextFetch) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  RemappingPorts ports;
  std::array<uint8_t, Z80Cpu::kPageSize> block{};
  block[2] = 0x3C;  // INC A at 0x4002 in the new block; a NOP there in the flat image
  ports.cpu = &cpu;
  ports.block = block.data();
  ASSERT_NE(cpu.RegisterOutputPorts(0x53, 1, &ports), 0u);
  cpu.WriteMemory(0x4000, 0xD3);  // OUT (53h),A in the flat image
  cpu.WriteMemory(0x4001, 0x53);
  cpu.WriteMemory(0x4002, 0x00);
  cpu.regs.pc = 0x4000;
  cpu.Execute(12);  // the OUT (11 cycles), then one more instruction
  EXPECT_EQ(ports.writes.size(), 1u);
  EXPECT_EQ(cpu.regs.pc, 0x4003);
  EXPECT_EQ(cpu.regs.af.b.h, 1);
}

// A bank select: the read at 0xFFC0 maps another block over 0x8000 and returns its byte;
// the next read of 0x8000 in the same run comes from it.
TEST_F(MemoryMap, AHandlerReadThatRemapsHoldsFromTheNextAccess) {
  cpu.MapPage(Page(0xFC00), nullptr, nullptr);
  readBlock[0] = 0x77;
  handler.onRead = [&](uint16_t address) {
    if (address == 0xFFC0) cpu.MapPage(Page(0x8000), readBlock.data(), writeBlock.data());
  };
  // LD A,(FFC0h); LD B,A; LD A,(8000h)
  Run({0x3A, 0xC0, 0xFF, 0x47, 0x3A, 0x00, 0x80}, 0);
  cpu.Execute(20);
  EXPECT_EQ(cpu.regs.bc.b.h, 0xC0);
  EXPECT_EQ(cpu.regs.af.b.h, 0x77);
}

TEST_F(MemoryMap, TheTrapCallbackMayRemap) {
  struct Context {
    Z80Cpu* cpu;
    uint8_t* block;
  } context{&cpu, readBlock.data()};
  readBlock[0] = 0x99;
  cpu.SetTrapCallback(
      [](uint32_t, uint32_t, uint32_t, void* c) {
        auto& self = *static_cast<Context*>(c);
        self.cpu->MapPage(0x2000 >> Z80Cpu::kPageShift, self.block, nullptr);
        return 0;
      },
      &context);
  // ED 00 (trap); LD A,(2000h)
  t.Load(0x0100, {0xED, 0x00, 0x3A, 0x00, 0x20});
  cpu.regs.pc = 0x0100;
  cpu.Execute(10);
  EXPECT_EQ(cpu.regs.af.b.h, 0x99);
}

// Code running on past 0xFFFF: the first two pages are reached through the map as it
// stands (a block of their own, the handler at the wrapped address) within one run.
TEST_F(MemoryMap, CodeRunsOnPastTheTopIntoTheMappedFirstPages) {
  struct Case {
    const char* name;
    bool handlerPage;
  };
  for (const Case& c : {Case{"Block", false}, Case{"Handler", true}}) {
    SCOPED_TRACE(c.name);
    handler.accesses.clear();
    // NOP at 0xFFFF, then LD A,0 over all of page 0 (3,584 cycles, less than one stretch
    // between two check points), then page 1: INC A from the block or from the handler
    // (whose byte for 0x0400 is 0x3C), where the run ends.
    t.Load(0xFFFF, {0x00});
    for (uint16_t a = 0; a < Z80Cpu::kPageSize; a += 2) t.Load(a, {0x3E, 0x00});
    readBlock[0] = 0x3C;
    handler.offset = 0x3C;
    cpu.MapPage(Page(0x0400), c.handlerPage ? nullptr : readBlock.data(), writeBlock.data());
    cpu.regs.pc = 0xFFFF;
    cpu.cycles = 0;
    cpu.Execute(4 + 3584 + 1);
    EXPECT_EQ(cpu.regs.af.b.h, 0x01);
    EXPECT_EQ(cpu.regs.pc, 0x0401);
    EXPECT_EQ(cpu.GetCycleCounter(), 4u + 3584 + 4);
    if (c.handlerPage) {
      EXPECT_EQ(handler.accesses, (std::vector<RecordingHandler::Access>{{0x0400, 0x3C, false}}));
    } else {
      EXPECT_TRUE(handler.accesses.empty());
    }
  }
}

}  // namespace
