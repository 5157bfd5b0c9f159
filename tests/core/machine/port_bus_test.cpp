// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/z80/z80_cpu.h"

namespace {

class TestDevice : public PortDevice {
 public:
  explicit TestDevice(int attachResult = 1) : attachResult(attachResult) {}
  int Attach(int port) override {
    attachCalls++;
    attachedPort = port;
    return attachResult;
  }
  uint8_t ReadPort(int port) override {
    lastRead = port;
    return readValue;
  }
  void WritePort(int port, uint8_t value) override {
    lastWrite = port;
    lastValue = value;
  }
  void Reset() override { resets++; }

  int attachResult;
  int attachCalls = 0;
  int attachedPort = -1;
  int lastRead = -1;
  int lastWrite = -1;
  uint8_t lastValue = 0;
  uint8_t readValue = 0x5A;
  int resets = 0;
};

TEST(PortBus, UnmappedPortsReadFFAndIgnoreWrites) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  EXPECT_EQ(cpu.InputPort(0x00), 0xFF);
  EXPECT_EQ(cpu.InputPort(0xC5), 0xFF);
  cpu.OutputPort(0x40, 0x12);  // must not crash or reach anything
}

TEST(PortBus, HandleLayoutAndDispatch) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  TestDevice device;
  const uint32_t in = cpu.RegisterInputPorts(0xE0, 32, &device);
  EXPECT_EQ(in, (32u << 24) | (1u << 20) | (0xE0u << 8) | 0u);
  const uint32_t out = cpu.RegisterOutputPorts(0xC0, 32, &device);
  EXPECT_EQ(out, (32u << 24) | (1u << 21) | (0xC0u << 8) | 0u);
  EXPECT_EQ(device.attachCalls, 1);
  EXPECT_EQ(device.attachedPort, 0xE0);

  EXPECT_EQ(cpu.InputPort(0xFF), 0x5A);
  EXPECT_EQ(device.lastRead, 0xFF);
  cpu.OutputPort(0xC7, 0x33);
  EXPECT_EQ(device.lastWrite, 0xC7);
  EXPECT_EQ(device.lastValue, 0x33);
  EXPECT_EQ(cpu.InputPort(0xC7), 0xFF);  // output-only range
}

struct RangeCase {
  uint32_t first;
  uint32_t count;
  bool accepted;
};

class PortRange : public testing::TestWithParam<RangeCase> {};

TEST_P(PortRange, EndOfPortSpace) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  TestDevice device;
  const RangeCase c = GetParam();
  EXPECT_EQ(cpu.RegisterInputPorts(c.first, c.count, &device) != 0, c.accepted);
  EXPECT_EQ(device.attachCalls, c.accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PortRange,
                         testing::Values(RangeCase{0xE0, 32, true}, RangeCase{0xE1, 32, false},
                                         RangeCase{0x00, 256 + 4, true},  // count mod 256
                                         RangeCase{0x1FF, 1, true},       // first mod 256
                                         RangeCase{0xFF, 1, true}, RangeCase{0xFF, 2, false}));

TEST(PortBus, OverlapFailsWithoutMappingAnything) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  TestDevice a, b;
  ASSERT_NE(cpu.RegisterInputPorts(0xA0, 1, &a), 0u);
  EXPECT_EQ(cpu.RegisterInputPorts(0x90, 32, &b), 0u);  // 0x90-0xAF covers 0xA0
  EXPECT_EQ(b.attachCalls, 0);
  for (int port = 0x90; port < 0xB0; ++port) {
    if (port != 0xA0) {
      EXPECT_EQ(cpu.InputMapEntry(static_cast<uint8_t>(port)), -1) << port;
    }
  }
  // The same device on its own port again is also an overlap.
  EXPECT_EQ(cpu.RegisterInputPorts(0xA0, 1, &a), 0u);
}

TEST(PortBus, RefusalsAndNullDevice) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  EXPECT_EQ(cpu.RegisterInputPorts(0x10, 1, nullptr), 0u);
  TestDevice refusing(0);
  EXPECT_EQ(cpu.RegisterOutputPorts(0x10, 4, &refusing), 0u);
  EXPECT_EQ(cpu.OutputMapEntry(0x10), -1);
  EXPECT_EQ(cpu.DeviceAt(0), nullptr);
}

TEST(PortBus, DeviceTableFillsAt512AndSpillsIntoBit16) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  std::vector<TestDevice> devices(512);
  // Each device takes a one-port range on either map; 256 + 256 ports give 512 entries.
  for (int i = 0; i < 512; ++i) {
    const uint32_t port = static_cast<uint32_t>(i % 256);
    const uint32_t handle = i < 256 ? cpu.RegisterInputPorts(port, 1, &devices[i])
                                    : cpu.RegisterOutputPorts(port, 1, &devices[i]);
    ASSERT_NE(handle, 0u) << i;
    EXPECT_EQ(handle & 0xFF, static_cast<uint32_t>(i) & 0xFF);
    EXPECT_EQ((handle >> 16) & 1, static_cast<uint32_t>(i) >> 8);
  }
  cpu.DetachAll();
  EXPECT_EQ(cpu.InputMapEntry(5), -1);
  EXPECT_EQ(cpu.DeviceAt(5), nullptr);
}

TEST(PortBus, ResetDevicesCallsEachAttachedDeviceOnce) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  TestDevice device;
  cpu.RegisterInputPorts(0xE0, 32, &device);
  cpu.RegisterOutputPorts(0xC0, 32, &device);
  cpu.RegisterOutputPorts(0x80, 32, &device);
  cpu.ResetDevices();
  EXPECT_EQ(device.resets, 1);
}

}  // namespace
