// SPDX-License-Identifier: MIT
// Shared pieces of the CPU tests: a CPU with memory, a scripted port device, a trap recorder.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/bus/port_device.h"
#include "core/z80/z80_cpu.h"

namespace z80test {

// Answers reads from a script (0xFF once it runs dry) and records every access.
class ScriptedPorts : public PortDevice {
 public:
  struct Access {
    uint8_t port;
    uint8_t value;
    bool operator==(const Access&) const = default;
  };

  int Attach(int) override { return 1; }
  uint8_t ReadPort(int port) override {
    uint8_t value = 0xFF;
    if (!script.empty()) {
      value = script.front();
      script.pop_front();
    }
    reads.push_back({static_cast<uint8_t>(port), value});
    return value;
  }
  void WritePort(int port, uint8_t value) override {
    writes.push_back({static_cast<uint8_t>(port), value});
  }
  void Reset() override {}

  std::deque<uint8_t> script;
  std::vector<Access> reads;
  std::vector<Access> writes;
};

struct TrapRecord {
  uint32_t address;
  uint32_t opcode;
  uint32_t length;
};

inline int RecordTrap(uint32_t address, uint32_t opcode, uint32_t length, void* context) {
  static_cast<std::vector<TrapRecord>*>(context)->push_back({address, opcode, length});
  return 1;
}

// A CPU with its memory image, the scripted device on every port and the trap recorder.
struct TestCpu {
  TestCpu() {
    cpu.Initialize();
    // A count of 256 is 0 modulo 256, so the ports are mapped in halves.
    cpu.RegisterInputPorts(0, 128, &ports);
    cpu.RegisterInputPorts(128, 128, &ports);
    cpu.RegisterOutputPorts(0, 128, &ports);
    cpu.RegisterOutputPorts(128, 128, &ports);
    cpu.SetTrapCallback(RecordTrap, &traps);
  }
  void Load(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) cpu.WriteMemory(address + i, bytes[i]);
  }

  Z80Cpu cpu;
  ScriptedPorts ports;
  std::vector<TrapRecord> traps;
};

}  // namespace z80test
