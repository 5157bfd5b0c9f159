// SPDX-License-Identifier: MIT
// The video processor's part of the machine state: VRAM, the registers, the status byte,
// the port state (address, read-ahead latch, control-byte pairing) and the interrupt
// output. What follows from the registers (table addresses, colours) is derived again on
// loading; the host's colour map, renderers and sprite limit are not state.
#include <algorithm>

#include "core/bus/state_stream.h"
#include "core/video/video_processor.h"

// Writes and restores the video processor's state in two sections, one for memory and registers
// and one for the beam and a waiting memory access. Each load reads its fields into locals in
// exactly the order the matching save wrote them, checks their ranges, and assigns members only
// once the section has ended well and the reader is applying. LoadState clears the waiting access
// that LoadRaster restores, so it has to run first.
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
  in.Check(mode < kScreenModeCount, "screen mode " + std::to_string(mode) + " does not exist");
  // A failed section, or a pass that only checks, returns here with no member changed.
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
  // The table offsets come from the registers, so this has to follow their assignment above.
  for (int r = 2; r <= 6; ++r) UpdateTableOffset(r);
  // Register 7 holds two colours: 0xF4 gives backdrop 4 and text 15.
  backdropColor = registers[7] & 0x0F;
  textColor = registers[7] >> 4;
  RecomputeBackdropEntry();
  frontValid = false;
  frontDeferred = false;
  drawing = false;
  accessPending = false;
  return true;
}

// Cycles are kept relative to the CPU's counter `now`, which the CPU's own section holds.
void VideoProcessor::SaveRaster(StateWriter& out, uint32_t now) const {
  out.Begin(kRasterSection);
  out.U32(FramePosition(now));
  out.U8(flagSet ? 1 : 0);
  out.U8(static_cast<uint8_t>(checkedLines));
  // The signed difference survives the counter's wrap: servedAt 5 with now 0xFFFFFFFB leaves 10
  // cycles to wait. An access whose time has passed is saved as none.
  const bool waiting = accessPending && static_cast<int32_t>(servedAt - now) > 0;
  out.U8(waiting ? 1 : 0);
  out.U32(waiting ? servedAt - now : 0);
  out.U8(pendingWrite ? 1 : 0);
  out.U16(accessAddress);
  out.U8(overwritten);
  out.U8(lastRead);
  out.End();
}

bool VideoProcessor::LoadRaster(StateReader& in, uint32_t now) {
  if (!in.Begin(kRasterSection)) return false;
  const uint32_t position = in.U32();
  const uint8_t flag = in.U8();
  const uint8_t checked = in.U8();
  const uint8_t waiting = in.U8();
  const uint32_t servedIn = in.U32();
  const uint8_t write = in.U8();
  const uint16_t at = in.U16();
  const uint8_t before = in.U8();
  const uint8_t read = in.U8();
  // The PAL frame, the longer one, bounds both standards: at most 142,728 cycles.
  in.Check(position <= kPalTiming.FrameCycles() * 2, "the beam is past two frames");
  in.Check(flag <= 1 && waiting <= 1 && write <= 1, "a flag is neither 0 nor 1");
  in.Check(checked <= kPictureLines, "more sprite lines are done than the picture has");
  in.Check(servedIn <= kLineCycles * 2 && at <= kAddressMask, "the access waiting is out of range");
  in.Check((waiting != 0) == (servedIn != 0), "an access waits no time, or waits and is none");
  if (!in.End() || !in.Applying()) return in.Ok();
  raster = true;
  firstRowCycle =
      (GetTiming().lines - kTopBorderRows - kPictureLines) * kLineCycles + kPictureStartCycle;
  // May wrap below zero: now 100 and position 300 give 2^32 - 200, and now - frameStart is still
  // 300.
  frameStart = now - position;
  flagSet = flag != 0;
  checkedLines = checked;
  drawnRows = 0;
  accessPending = waiting != 0;
  servedAt = now + servedIn;
  pendingWrite = write != 0;
  accessAddress = at;
  overwritten = before;
  lastRead = read;
  return true;
}
