// The video processor's part of the machine state: VRAM, the registers, the status byte,
// the port state (address, read-ahead latch, control-byte pairing) and the interrupt
// output. What follows from the registers (table addresses, colours) is derived again on
// loading; the host's colour map, renderers and sprite limit are not state.
#include <algorithm>

#include "core/bus/state_stream.h"
#include "core/video/video_processor.h"

void VideoProcessor::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  out.Bytes(vram);
  out.Bytes(registers);
  out.U8(status);
  out.U8(awaitingFirstByte);
  out.U8(latchedByte);
  out.U8(readAhead);
  out.U16(address);
  out.U8(nmiLine ? 1 : 0);
  out.U8(static_cast<uint8_t>(screenMode));
  out.End();
}

bool VideoProcessor::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t* memory = in.Bytes(kVramSize);
  std::array<uint8_t, 8> regs{};
  in.Bytes(regs);
  const uint8_t statusByte = in.U8();
  const uint8_t awaiting = in.U8();
  const uint8_t latched = in.U8();
  const uint8_t ahead = in.U8();
  const uint16_t at = in.U16();
  const uint8_t line = in.U8();
  const uint8_t mode = in.U8();
  in.Check(awaiting <= 1 && line <= 1, "the byte pairing or the interrupt line is neither 0 nor 1");
  in.Check(at <= kAddressMask, "the address lies past the 16 KB of video memory");
  in.Check(mode <= static_cast<uint8_t>(ScreenMode::Multicolor),
           "screen mode " + std::to_string(mode) + " does not exist");
  if (!in.End() || !in.Applying()) return in.Ok();
  std::copy_n(memory, kVramSize, vram.begin());
  registers = regs;
  status = statusByte;
  awaitingFirstByte = awaiting;
  latchedByte = latched;
  readAhead = ahead;
  address = at;
  nmiLine = line != 0;
  screenMode = static_cast<ScreenMode>(mode);
  for (int r = 2; r <= 6; ++r) UpdateTableOffset(r);
  backdropColor = registers[7] & 0x0F;
  textColor = registers[7] >> 4;
  RecomputeBackdropEntry();
  return true;
}
