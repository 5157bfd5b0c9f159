/*
 * Turns port accesses into VRAM transfers, address changes and register writes, and register
 * writes into the table bases and colours the renderers read. Control bytes come in pairs: the
 * first is latched, the second decides what the pair does. New mode bits in R0 or R1 recompute the
 * bases under that mode's masks. The mode table must be filled before the first register write or
 * Render, so the constructor installs the depth 8 set.
 */
#include "video/video_processor.h"

#include "video/mode_renderers.h"
#include "z80/z80_cpu.h"

namespace {

// Masks of R2-R5 per mode; R6 is always taken with 0x3F.
struct ModeMasks {
  uint8_t name, color, pattern, spriteAttr;
};
// Indexed by the numeric value of ScreenMode, so the rows must keep the enum's order.
constexpr std::array<ModeMasks, 4> kModeMasks = {{
    {0x7F, 0x00, 0x3F, 0x00},  // Text
    {0x7F, 0xFF, 0x3F, 0xFF},  // Graphics1
    {0x7F, 0x80, 0x3C, 0xFF},  // Graphics2
    {0x7F, 0xFF, 0x00, 0xFF},  // Multicolor
}};

constexpr std::array<uint8_t, 8> kResetRegisters = {0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Mode code: R0's M3 (and its two undefined neighbours) in bits 0-2, R1's M1 and M2 in
// bits 4 and 3. Codes with several bits set select nothing.
bool ModeFromCode(uint8_t code, ScreenMode* mode) {
  switch (code) {
    case 0x00: *mode = ScreenMode::Graphics1; return true;
    case 0x01: *mode = ScreenMode::Graphics2; return true;
    case 0x08: *mode = ScreenMode::Multicolor; return true;
    case 0x10: *mode = ScreenMode::Text; return true;
    default: return false;
  }
}

// The chip's address lines are 14 bits wide, so a table base beyond 16 KB wraps.
uint16_t Offset(uint32_t value) {
  // For example, R2 = 0x7F gives 0x7F * 0x400 = 0x1FC00, which wraps to 0x3C00.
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
  if (port & 1) {
    const uint8_t result = status;
    // A status read also abandons a half-sent pair: the next control byte counts as a first byte.
    awaitingFirstByte = 1;
    // The frame flag toggles and the collision flag clears.
    status = static_cast<uint8_t>((status ^ 0xA0) & 0xDF);
    return result;
  }
  const uint8_t result = vram[readAddress];
  readAddress = (readAddress + 1) & kAddressMask;
  return result;
}

void VideoProcessor::WritePort(int port, uint8_t value) {
  if (port & 1) return WriteControl(value);
  // Half a control pair is pending: the data byte is dropped.
  if (awaitingFirstByte == 0) return;
  vram[writeAddress] = value;
  writeAddress = (writeAddress + 1) & kAddressMask;
}

void VideoProcessor::WriteControl(uint8_t value) {
  if (awaitingFirstByte) {
    latchedByte = value;
    awaitingFirstByte = 0;
    return;
  }
  awaitingFirstByte = 1;
  // The top two bits of the second byte choose the action: 0x34 then 0x52 sets the write address
  // to 0x1234, 0xF1 then 0x87 writes 0xF1 to R7.
  switch (value >> 6) {
    case 0: readAddress = static_cast<uint16_t>((value << 8) | latchedByte); break;
    case 1: writeAddress = static_cast<uint16_t>(((value & 0x3F) << 8) | latchedByte); break;
    case 2: WriteRegister(value & 7, latchedByte); break;
    default: break;  // undefined: the pair is consumed
  }
}

void VideoProcessor::WriteRegister(int r, uint8_t value) {
  switch (r) {
    case 0:
    case 1: {
      const uint8_t r0 = r == 0 ? value : registers[0];
      const uint8_t r1 = r == 1 ? value : registers[1];
      ScreenMode mode;
      // The incoming value is combined with the other register's stored one. With R1 at 0x10, R0 =
      // 0x02 gives 0x11 and the mode stays; R1 = 0xE0 after that gives 0x01 and enters Graphics2.
      if (ModeFromCode(static_cast<uint8_t>(((r0 >> 1) & 7) | (r1 & 0x18)), &mode) &&
          mode != screenMode) {
        ChangeMode(mode);
      }
      registers[r] = value;
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      // Stored unmasked, so that a later mode change can derive the base again under different
      // masks.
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
    // In Graphics2, R4 = 0x07 is masked to 0x04, which puts the base at 0x2000.
    case 4: patternTable = Offset((registers[4] & m.patternMask) * 0x800u); break;
    case 5: spriteAttrTable = Offset((registers[5] & m.spriteAttrMask) * 0x80u); break;
    case 6: spritePatternTable = Offset((registers[6] & 0x3F) * 0x800u); break;
    default: break;
  }
}

void VideoProcessor::ChangeMode(ScreenMode mode) {
  // Must be set first: UpdateTableOffset takes its masks from the entry of the current screenMode.
  screenMode = mode;
  for (int r = 2; r <= 6; ++r) UpdateTableOffset(r);
  const ModeEntry& m = modeTable[static_cast<int>(mode)];
  (this->*m.enter)();
  (this->*m.colorsChanged)();
}

void VideoProcessor::RecomputeBackdropEntry() {
  // Entry 0 is the one being overwritten, so a backdrop of 0 takes its colour from entry 16
  // instead.
  colorMap[0] = colorMap[backdropColor != 0 ? backdropColor : kBackdropZeroEntry];
}

// The colour map, mode table and pixel layout survive a reset. latchedByte may stay stale, since
// the next control byte overwrites it.
void VideoProcessor::Reset() {
  registers = kResetRegisters;
  awaitingFirstByte = 1;
  readAddress = 0;
  writeAddress = 0;
  status = 0;
  screenMode = ScreenMode::Text;
  textColor = 0;
  backdropColor = 0;
  nameTable = colorTable = patternTable = spriteAttrTable = spritePatternTable = 0;
  vram.fill(0);
}

bool VideoProcessor::EndOfFrame(Z80Cpu& cpu) {
  // Comes before the NMI test, so the collision flag is refreshed even with the NMI disabled.
  if (screenMode != ScreenMode::Text) CheckSpriteCollision();
  if (!IsNmiEnabled()) return false;
  cpu.RaiseNmi();
  return true;
}

bool VideoProcessor::SetColorMapEntry(int8_t index, uint8_t value) {
  if (index < 0 || index >= kColorMapSize) return false;
  colorMap[index] = value;
  return true;
}

bool VideoProcessor::GetFrameInfo(FrameInfo* info) const {
  if (info == nullptr || info->size < kFrameInfoSize) return false;
  *info = FrameInfo{kFrameInfoSize, kFrameWidth,     kFrameHeight,
                    kFrameBorder,   kPalette.data(), kPaletteCount};
  return true;
}

// Both checks precede any assignment, so a failed call leaves the mode table and layout untouched.
bool VideoProcessor::InstallRendererSet(uint8_t depth, const PixelLayout* layout) {
  const RendererSet* set = FindRendererSet(depth);
  if (set == nullptr) return false;
  if (depth != 8) {
    if (layout == nullptr) return false;
    pixelLayout = *layout;
  }
  for (int i = 0; i < 4; ++i) {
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

bool VideoProcessor::Render(void* frame, uint8_t depth, int32_t pitch, const PixelLayout* layout) {
  if (frame == nullptr) return false;
  // currentDepth starts at -1, which no uint8_t equals, so the first Render always installs a set.
  // A failed install keeps the old depth.
  if (depth != currentDepth) {
    if (!InstallRendererSet(depth, layout)) return false;
    currentDepth = depth;
  }
  modeTable[static_cast<int>(screenMode)].renderer(*this, static_cast<uint8_t*>(frame), pitch);
  return true;
}
