// SPDX-License-Identifier: MIT
// The interface of everything attached to the CPU's I/O ports, and the ranges of ports a
// device answers. Each device declares its ranges once, as a `kPorts` table in its class,
// and the machine attaches the device from that table.
#pragma once

#include <cstdint>

enum class PortDirection : uint8_t { In = 1, Out = 2, InOut = 3 };

struct PortRange {
  uint8_t first;
  uint8_t count;  // 1 to 32: the console decodes its ports in blocks of 32 at most
  PortDirection direction;
};

class PortDevice {
 public:
  virtual ~PortDevice() = default;

  // Called once, when the device first gets a device-table entry, with the first port of
  // the range being registered. Returning 0 refuses the attachment.
  virtual int Attach(int port) = 0;
  // Only the low 8 bits of `port` are meaningful.
  virtual uint8_t ReadPort(int port) = 0;
  virtual void WritePort(int port, uint8_t value) = 0;
  // Back to the power-on state.
  virtual void Reset() = 0;
};
