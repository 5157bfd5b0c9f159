#include "core/sound/ay8910.h"

Ay8910::Ay8910() : synth(std::make_shared<Ay8910Synth>()) {}

void Ay8910::Open(AudioOutput* output) {
  if (link || output == nullptr) return;
  link = output->AttachStream(synth);
}

uint8_t Ay8910::ReadPort(int port) {
  if (!present || (port & 0xFF) != kReadPort || !selected) return 0xFF;
  return registers[latch];
}

void Ay8910::WritePort(int port, uint8_t value) {
  if (!present) return;
  switch (port & 0xFF) {
    case kAddressPort:
      // Bits 4-7 must match the chip's mask-programmed address, 0000.
      selected = (value & 0xF0) == 0;
      latch = value & 0x0F;
      break;
    case kWritePort:
      if (!selected) return;
      registers[latch] = value & kRegisterMask[latch];
      synth->SetRegister(latch, registers[latch]);
      break;
    default: break;
  }
}

void Ay8910::Reset() {
  registers.fill(0);
  latch = 0;
  selected = false;
  synth->ResetChip();
}

void Ay8910::SetPresent(bool on) {
  if (!on) Reset();
  present = on;
}
