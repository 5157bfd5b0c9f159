// The interface of everything attached to the CPU's I/O ports.
#pragma once

#include <cstdint>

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

  // Deliberately not virtual: devices that need an opening step hide it with their own.
  int Open() { return 1; }
};
