// SPDX-License-Identifier: MIT
#include "core/video/video_processor.h"

#include "core/video/mode_renderers.h"
#include "core/z80/z80_cpu.h"

namespace {

// Masks of R2-R5 per mode; R6 is always taken with 0x3F.
struct ModeMasks {
  uint8_t name, color, pattern, spriteAttr;
};
constexpr std::array<ModeMasks, kScreenModeCount> kModeMasks = {{
    {0x7F, 0x00, 0x3F, 0x00},  // Text
    {0x7F, 0xFF, 0x3F, 0xFF},  // Graphics1
    {0x7F, 0x80, 0x3C, 0xFF},  // Graphics2
    {0x7F, 0xFF, 0x3F, 0xFF},  // Multicolor: its blocks are in the pattern table
    {0x7F, 0x00, 0x3C, 0x00},  // TextBanded: patterns as Graphics2 takes them
    {0x7F, 0x00, 0x3F, 0x00},  // Stripes: no table is read
    {0x7F, 0xFF, 0x3C, 0xFF},  // MulticolorBanded: blocks as Graphics2 takes patterns
}};

constexpr std::array<uint8_t, 8> kResetRegisters = {0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The mode from M1 (R1 0x10), M2 (R1 0x08) and M3 (R0 0x02); no other bit counts. The
// combinations as MAME's tms9928a device and Sean Young's description of the chip give
// them.
ScreenMode ModeFromBits(uint8_t r0, uint8_t r1) {
  const bool m1 = (r1 & 0x10) != 0;
  const bool m2 = (r1 & 0x08) != 0;
  const bool m3 = (r0 & 0x02) != 0;
  if (m1) return m2 ? ScreenMode::Stripes : m3 ? ScreenMode::TextBanded : ScreenMode::Text;
  if (m2) return m3 ? ScreenMode::MulticolorBanded : ScreenMode::Multicolor;
  return m3 ? ScreenMode::Graphics2 : ScreenMode::Graphics1;
}

// The chip's address lines are 14 bits wide, so a table base beyond 16 KB wraps.
uint16_t Offset(uint32_t value) {
  return static_cast<uint16_t>(value & 0x3FFF);
}

}  // namespace

VideoProcessor::VideoProcessor() {
  InstallRendererSet(8, nullptr);
  for (int i = 0; i < 16; ++i) colorMap[i] = static_cast<uint8_t>(i);
  colorMap[kBackdropZeroEntry] = 0;
  Reset();
}

int VideoProcessor::Attach(int port) {
  attachedPort = static_cast<uint8_t>(port);
  return 1;
}

uint8_t VideoProcessor::ReadPort(int port) {
  awaitingFirstByte = 1;
  if (port & 1) {
    if (raster) {
      const uint32_t now = Now();
      if (FramePosition(now) >= firstRowCycle) {
        CatchUpFlag(now);
        CatchUpSprites(now);
      }
    }
    const uint8_t result = status;
    // The three flags clear; the sprite number stays.
    status &= kStatusSpriteNumber;
    UpdateInterrupt(nmiTarget);
    return result;
  }
  if (raster && !Quiet(Now()) && AccessLost(Now())) {
    // The chip's data register still holds what it held; a write waiting is undone and
    // becomes this read's fetch, from the same address.
    if (pendingWrite) {
      CatchUp(Now(), InSpriteTables(accessAddress));
      vram[accessAddress] = overwritten;
      readAhead = vram[accessAddress];
      pendingWrite = false;
    }
    return lastRead;
  }
  // The byte fetched before; the next one is fetched behind it.
  const uint8_t result = readAhead;
  accessAddress = address;
  pendingWrite = false;
  lastRead = result;
  readAhead = vram[address];
  address = (address + 1) & kAddressMask;
  return result;
}

void VideoProcessor::WritePort(int port, uint8_t value) {
  if (port & 1) return WriteControl(value);
  awaitingFirstByte = 1;
  if (raster && !Quiet(Now())) {
    const uint32_t now = Now();
    CatchUp(now, InSpriteTables(address) || InSpriteTables(accessAddress));
    if (AccessLost(now)) {
      // This byte takes the place of the access waiting, at its address.
      if (!pendingWrite) overwritten = vram[accessAddress];
      vram[accessAddress] = value;
      readAhead = lastRead = value;
      pendingWrite = true;
      return;
    }
  }
  accessAddress = address;
  overwritten = vram[address];
  pendingWrite = true;
  vram[address] = value;
  readAhead = lastRead = value;
  address = (address + 1) & kAddressMask;
}

void VideoProcessor::WriteControl(uint8_t value) {
  if (awaitingFirstByte) {
    // The first byte is the address's low byte at once.
    latchedByte = value;
    address = static_cast<uint16_t>((address & 0x3F00) | value);
    awaitingFirstByte = 0;
    return;
  }
  awaitingFirstByte = 1;
  address = static_cast<uint16_t>(((value & 0x3F) << 8) | latchedByte);
  switch (value >> 6) {
    case 0:  // read set-up: the first byte is fetched into the latch
      readAhead = vram[address];
      address = (address + 1) & kAddressMask;
      break;
    case 1: break;
    case 2:
      if (raster && !Quiet(Now())) CatchUp(Now(), true);
      WriteRegister(value & 7, latchedByte);
      break;
    default: break;  // no register: only the address is set
  }
}

void VideoProcessor::WriteRegister(int r, uint8_t value) {
  switch (r) {
    case 0:
    case 1: {
      const uint8_t r0 = r == 0 ? value : registers[0];
      const uint8_t r1 = r == 1 ? value : registers[1];
      const ScreenMode mode = ModeFromBits(r0, r1);
      if (mode != screenMode) ChangeMode(mode);
      registers[r] = value;
      if (r == 1) UpdateInterrupt(nmiTarget);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      registers[r] = value;
      UpdateTableOffset(r);
      break;
    case 6:
      registers[6] = value & 0x3F;
      UpdateTableOffset(6);
      break;
    default:
      registers[7] = value;
      backdropColor = value & 0x0F;
      textColor = value >> 4;
      (this->*modeTable[static_cast<int>(screenMode)].colorsChanged)();
      break;
  }
}

void VideoProcessor::UpdateTableOffset(int r) {
  const ModeEntry& m = modeTable[static_cast<int>(screenMode)];
  switch (r) {
    case 2: nameTable = Offset((registers[2] & m.nameMask) * 0x400u); break;
    case 3: colorTable = Offset((registers[3] & m.colorMask) * 0x40u); break;
    case 4: patternTable = Offset((registers[4] & m.patternMask) * 0x800u); break;
    case 5: spriteAttrTable = Offset((registers[5] & m.spriteAttrMask) * 0x80u); break;
    case 6: spritePatternTable = Offset((registers[6] & 0x3F) * 0x800u); break;
    default: break;
  }
}

void VideoProcessor::ChangeMode(ScreenMode mode) {
  screenMode = mode;
  for (int r = 2; r <= 6; ++r) UpdateTableOffset(r);
  const ModeEntry& m = modeTable[static_cast<int>(mode)];
  (this->*m.enter)();
  (this->*m.colorsChanged)();
}

void VideoProcessor::RecomputeBackdropEntry() {
  colorMap[0] = colorMap[backdropColor != 0 ? backdropColor : kBackdropZeroEntry];
}

void VideoProcessor::Reset() {
  registers = kResetRegisters;
  accessPending = false;
  pendingWrite = false;
  frontValid = false;
  frontDeferred = false;
  drawing = false;
  awaitingFirstByte = 1;
  address = 0;
  readAhead = 0;
  status = 0;
  nmiLine = false;
  screenMode = ScreenMode::Text;
  textColor = 0;
  backdropColor = 0;
  nameTable = colorTable = patternTable = spriteAttrTable = spritePatternTable = 0;
  vram.fill(0);
}

bool VideoProcessor::UpdateInterrupt(Z80Cpu* cpu) {
  const bool line = (status & kStatusFrame) != 0 && IsNmiEnabled();
  const bool rising = line && !nmiLine;
  nmiLine = line;
  if (rising && cpu != nullptr) cpu->RaiseNmi();
  return rising;
}

bool VideoProcessor::SetColorMapEntry(int8_t index, uint8_t value) {
  if (index < 0 || index >= kColorMapSize) return false;
  // A finished frame drawn with the old value is drawn again.
  if (colorMap[index] != value && currentDepth == 8) frontValid = false;
  colorMap[index] = value;
  return true;
}

bool VideoProcessor::GetFrameInfo(FrameInfo* info) const {
  if (info == nullptr || info->size < kFrameInfoSize) return false;
  *info = FrameInfo{kFrameInfoSize, kFrameWidth,  kFrameHeight,
                    kFrameBorder,   GetPalette(), kPaletteCount};
  return true;
}

const uint32_t* VideoProcessor::GetPalette() const {
  return standard == VideoStandard::Pal ? kPalPalette.data() : kPalette.data();
}

bool VideoProcessor::InstallRendererSet(uint8_t depth, const PixelLayout* layout) {
  const RendererSet* set = FindRendererSet(depth);
  if (set == nullptr) return false;
  if (depth != 8) {
    if (layout == nullptr) return false;
    pixelLayout = *layout;
  }
  for (int i = 0; i < kScreenModeCount; ++i) {
    const ModeMasks& masks = kModeMasks[i];
    modeTable[i] = {&VideoProcessor::EnterMode,
                    &VideoProcessor::RecomputeBackdropEntry,
                    set->modes[i],
                    masks.name,
                    masks.color,
                    masks.pattern,
                    masks.spriteAttr};
  }
  return true;
}
