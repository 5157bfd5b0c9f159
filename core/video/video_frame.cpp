// SPDX-License-Identifier: MIT
// The raster: where the beam is at a CPU cycle, the frame flag, the lines drawn as the beam
// passes them, the VRAM access windows, and the hand-off of finished frames.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/video/video_processor.h"
#include "core/z80/z80_cpu.h"

namespace {

// Rows and lines are due once the beam has reached their picture start: row r (top border
// first) lies `rowsBefore + r` lines into the frame, which begins at line 192.
int Due(uint32_t position, uint32_t linesBefore, int count) {
  if (position < kPictureStartCycle) return 0;
  const uint32_t passed = (position - kPictureStartCycle) / kLineCycles + 1;
  if (passed <= linesBefore) return 0;
  return static_cast<int>(std::min<uint32_t>(passed - linesBefore, static_cast<uint32_t>(count)));
}

// The frame's first row (the top border's) is due this far into the frame.
uint32_t FirstRowCycle(const RasterTiming& timing) {
  return (timing.lines - kTopBorderRows - kPictureLines) * kLineCycles + kPictureStartCycle;
}

constexpr int kBottomBorderRow = kTopBorderRows + static_cast<int>(kPictureLines);

// Aligned as a host surface is, for the renderers' vector stores.
constexpr std::align_val_t kFrameAlignment{64};

}  // namespace

void VideoProcessor::FreeAligned::operator()(uint8_t* bytes) const {
  ::operator delete[](bytes, kFrameAlignment);
}

void VideoProcessor::SetStandard(VideoStandard value) {
  if (value == standard) return;
  standard = value;
  firstRowCycle = FirstRowCycle(GetTiming());
  frontValid = false;
  frontDeferred = false;
}

void VideoProcessor::StartRaster(uint32_t cycle) {
  raster = true;
  firstRowCycle = FirstRowCycle(GetTiming());
  frameStart = cycle + GetTiming().resetToFlag - GetTiming().FrameCycles();
  flagSet = false;
  drawnRows = 0;
  checkedLines = 0;
  accessPending = false;
  drawing = frameDrawing && currentDepth >= 0 && back != nullptr;
}

void VideoProcessor::SetFrameDrawing(bool on) {
  frameDrawing = on;
  if (drawnRows == 0) drawing = on && raster && currentDepth >= 0 && back != nullptr;
}

uint32_t VideoProcessor::Now() const {
  return nmiTarget != nullptr ? nmiTarget->GetCycleCounter() : frameStart;
}

void VideoProcessor::CatchUp(uint32_t cycle, bool sprites) {
  if (frontDeferred) {
    // The finished frame is the state as it stands: drawn now, before it changes.
    frontDeferred = false;
    const int32_t pitch = static_cast<int32_t>(kFrameWidth) * (currentDepth / 8);
    modeTable[static_cast<int>(screenMode)].renderer(*this, front.get(), pitch, 0, kFrameRows);
  }
  if (drawing) {
    const uint32_t lines = GetTiming().lines;
    const int rows = Due(FramePosition(cycle), lines - kBottomBorderRow, kBottomBorderRow);
    if (rows > drawnRows) {
      DrawRows(drawnRows, rows);
      drawnRows = rows;
    }
  }
  if (sprites) CatchUpSprites(cycle);
}

bool VideoProcessor::InSpriteTables(uint16_t at) const {
  return static_cast<uint16_t>(at - spriteAttrTable) < 128 ||
         static_cast<uint16_t>(at - spritePatternTable) < 0x800;
}

void VideoProcessor::CatchUpSprites(uint32_t cycle) {
  if (checkedLines >= static_cast<int>(kPictureLines)) return;
  const uint32_t lines = GetTiming().lines;
  const int due = Due(FramePosition(cycle), lines - kPictureLines, kPictureLines);
  if (due <= checkedLines) return;
  // A blanked display and the modes of 40 columns process no sprites.
  if (IsDisplayEnabled() && (registers[1] & 0x10) == 0) CheckSprites(checkedLines, due);
  checkedLines = due;
}

void VideoProcessor::CatchUpFlag(uint32_t cycle) {
  if (!ownFrames || flagSet || FramePosition(cycle) < GetTiming().FrameCycles()) return;
  CatchUpSprites(GetFrameEnd());
  status |= kStatusFrame;
  flagSet = true;
  UpdateInterrupt(nmiTarget);
}

bool VideoProcessor::EndOfFrame(Z80Cpu& cpu) {
  return EndFrame(cpu, cpu.GetCycleCounter());
}

bool VideoProcessor::EndFrame(Z80Cpu& cpu, uint32_t at) {
  if (!raster) {
    if (IsDisplayEnabled() && (registers[1] & 0x10) == 0) CheckSprites(0, kPictureLines);
    status |= kStatusFrame;
    return UpdateInterrupt(&cpu);
  }
  if (!flagSet) {
    if (checkedLines < static_cast<int>(kPictureLines) && IsDisplayEnabled() &&
        (registers[1] & 0x10) == 0) {
      CheckSprites(checkedLines, kPictureLines);
    }
    status |= kStatusFrame;
  }
  frontDeferred = drawing && drawnRows == 0;
  if (drawing && !frontDeferred) {
    DrawRows(drawnRows, kFrameRows);
    std::swap(front, back);
  }
  frontValid = drawing;
  frameStart = at;
  flagSet = false;
  drawnRows = 0;
  checkedLines = 0;
  drawing = frameDrawing && currentDepth >= 0 && back != nullptr;
  return UpdateInterrupt(&cpu);
}

void VideoProcessor::DrawRows(int first, int end) {
  if (first >= end) return;
  const int32_t pitch = static_cast<int32_t>(kFrameWidth) * (currentDepth / 8);
  modeTable[static_cast<int>(screenMode)].renderer(*this, back.get(), pitch, first, end);
}

AccessPattern VideoProcessor::GetAccessPattern() const {
  switch (screenMode) {
    case ScreenMode::Graphics1:
    case ScreenMode::Graphics2: return AccessPattern::Graphics;
    case ScreenMode::Multicolor:
    case ScreenMode::MulticolorBanded: return AccessPattern::Multicolor;
    default: return AccessPattern::Text;
  }
}

bool VideoProcessor::AccessLost(uint32_t cycle) {
  if (accessPending && static_cast<int32_t>(cycle - servedAt) < 0) {
    NoteLost();
    return true;
  }
  accessPending = false;
  if (!accessWindows || !IsDisplayEnabled()) return false;
  const uint32_t position = FramePosition(cycle);
  const uint32_t line = position / kLineCycles;  // lines since the frame began
  const uint32_t lines = GetTiming().lines;
  const uint32_t firstPicture = lines - kPictureLines;
  if (line < firstPicture || line >= lines) return false;
  const uint32_t inLine = position - line * kLineCycles;
  const uint32_t window = NextAccessWindow(
      GetAccessPattern(), inLine * kTicksPerCycle + kAccessDelayTicks, line + 1 < lines);
  accessPending = true;
  servedAt = cycle - inLine + (window + kTicksPerCycle - 1) / kTicksPerCycle;
  return false;
}

void VideoProcessor::NoteLost() {
  if (lost.count++ == 0) {
    // Every port instruction is two bytes long, and PC is past it during the access.
    lost.firstPc = nmiTarget != nullptr ? static_cast<uint16_t>(nmiTarget->regs.pc - 2) : 0;
    lost.firstAddress = accessAddress;
  }
}

bool VideoProcessor::Render(void* frame, uint8_t depth, int32_t pitch, const PixelLayout* layout) {
  if (frame == nullptr) return false;
  if (depth != currentDepth) {
    if (!InstallRendererSet(depth, layout)) return false;
    currentDepth = depth;
    const size_t size = size_t{kFrameWidth} * kFrameRows * (depth / 8);
    front.reset(static_cast<uint8_t*>(::operator new[](size, kFrameAlignment, std::nothrow)));
    back.reset(static_cast<uint8_t*>(::operator new[](size, kFrameAlignment, std::nothrow)));
    if (!front || !back) front.reset(), back.reset();
    frontValid = false;
    frontDeferred = false;
    drawing = false;
  }
  auto* out = static_cast<uint8_t*>(frame);
  if (!frontValid || frontDeferred) {
    modeTable[static_cast<int>(screenMode)].renderer(*this, out, pitch, 0, kFrameRows);
    return true;
  }
  const size_t rowBytes = size_t{kFrameWidth} * (depth / 8);
  for (int r = 0; r < kFrameRows; ++r) {
    std::memcpy(out + static_cast<std::ptrdiff_t>(r) * pitch, front.get() + r * rowBytes, rowBytes);
  }
  return true;
}
