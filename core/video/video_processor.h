// TMS9918A video display processor with its 16 KB of VRAM.
//
// Ports (through the machine's port map, 0xA0-0xBF): an even port is the data port (VRAM),
// an odd port the control port on writes and the status port on reads. One 14-bit address
// serves reads and writes; reads come through a one-byte read-ahead latch.
// Once per emulated frame the scheduler calls EndOfFrame: the sprite status of the frame
// (fifth sprite, collision), then the frame flag. The chip's interrupt output is the frame
// flag AND the enable bit of R1; the console's NMI comes on its rising edge, at the end of a
// frame or at once when a program enables the interrupt with the flag already set (a port
// write reaches the CPU connected with ConnectNmi). The picture is drawn only when the host
// asks (Render).
// Deliberately not emulated: timing inside a frame (no scan lines, no access windows: the
// sprite status is worked out for the whole frame at its end, from VRAM as it is then);
// the undocumented mode combinations' own pictures (each shows as the nearest of the four
// modes, with that mode's tables).
// Whether the fifth and later sprites of a line are drawn is a host setting
// (SetSpriteLimit); the status and collisions always follow the chip's four per line.
//
// Chip state lives here (video_processor.cpp); drawing is in mode_renderers.cpp and
// sprite_renderer.h, the sprite status in sprite_status.cpp. No locks: the machine
// serialises every caller.
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/video/frame_hook.h"
#include "core/video/video_display.h"

enum class ScreenMode : uint8_t { Text = 0, Graphics1 = 1, Graphics2 = 2, Multicolor = 3 };

class VideoProcessor;

// Draws the whole frame of one mode at one depth.
using ModeRenderer = void (*)(const VideoProcessor& video, uint8_t* frame, int32_t pitch);

struct ModeEntry {
  void (VideoProcessor::*enter)();
  void (VideoProcessor::*colorsChanged)();
  ModeRenderer renderer;
  uint8_t nameMask;
  uint8_t colorMask;
  uint8_t patternMask;
  uint8_t spriteAttrMask;
};

class VideoProcessor : public PortDevice, public FrameHook, public VideoDisplay {
 public:
  static constexpr StateSection kStateSection{"VDP ", "the video processor's state"};
  // An even port is the data port, an odd one the control port.
  static constexpr std::array<PortRange, 1> kPorts = {{{0xA0, 32, PortDirection::InOut}}};
  static constexpr uint32_t kVramSize = 0x4000;
  static constexpr uint16_t kAddressMask = 0x3FFF;
  static constexpr int kColorMapSize = 17;
  static constexpr int kBackdropZeroEntry = 16;  // what colour 0 shows on a backdrop of 0

  static constexpr uint8_t kStatusFrame = 0x80;
  static constexpr uint8_t kStatusFifthSprite = 0x40;
  static constexpr uint8_t kStatusCollision = 0x20;
  static constexpr uint8_t kStatusSpriteNumber = 0x1F;

  static constexpr uint8_t kR1DisplayEnabled = 0x40;
  static constexpr uint8_t kR1NmiEnabled = 0x20;
  static constexpr uint8_t kR1LargeSprites = 0x02;
  static constexpr uint8_t kR1Magnified = 0x01;

  VideoProcessor();

  // Nothing to open: all state is held by value.
  int Open() { return 1; }

  // The CPU whose NMI a port write raises (when a program enables the interrupt with the
  // frame flag set); null: none. EndOfFrame raises it on the CPU it is given.
  void ConnectNmi(Z80Cpu* cpu) { nmiTarget = cpu; }
  // On: the fifth and later sprites of a line are not drawn, as on the console. Off (the
  // default): every sprite is drawn. A host setting, kept over Reset.
  void SetSpriteLimit(bool on) { spriteLimit = on; }
  bool HasSpriteLimit() const { return spriteLimit; }

  // PortDevice
  int Attach(int port) override;
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  void Reset() override;

  // FrameHook
  bool EndOfFrame(Z80Cpu& cpu) override;

  // VideoDisplay
  bool SetColorMapEntry(int8_t index, uint8_t value) override;
  bool GetFrameInfo(FrameInfo* info) const override;
  bool Render(void* frame, uint8_t depth, int32_t pitch, const PixelLayout* layout) override;

  // --- Read-only views for the renderers, the headless runner and tests ---

  const std::array<uint8_t, kVramSize>& GetVram() const { return vram; }
  uint8_t PeekVram(uint32_t address) const { return vram[address & kAddressMask]; }
  const std::array<uint8_t, 8>& GetRegisters() const { return registers; }
  // The status byte without the side effects of a status read.
  uint8_t GetStatus() const { return status; }
  ScreenMode GetScreenMode() const { return screenMode; }
  bool IsDisplayEnabled() const { return (registers[1] & kR1DisplayEnabled) != 0; }
  bool IsNmiEnabled() const { return (registers[1] & kR1NmiEnabled) != 0; }
  bool HasLargeSprites() const { return (registers[1] & kR1LargeSprites) != 0; }
  bool HasMagnifiedSprites() const { return (registers[1] & kR1Magnified) != 0; }
  // The chip's interrupt output: frame flag AND enable bit.
  bool IsInterruptActive() const { return nmiLine; }
  uint8_t GetTextColor() const { return textColor; }
  uint8_t GetBackdropColor() const { return backdropColor; }
  uint16_t GetNameTable() const { return nameTable; }
  uint16_t GetColorTable() const { return colorTable; }
  uint16_t GetPatternTable() const { return patternTable; }
  uint16_t GetSpriteAttrTable() const { return spriteAttrTable; }
  uint16_t GetSpritePatternTable() const { return spritePatternTable; }
  uint16_t GetAddress() const { return address; }
  uint8_t GetReadAhead() const { return readAhead; }
  bool IsAwaitingFirstByte() const { return awaitingFirstByte != 0; }
  const std::array<uint8_t, kColorMapSize>& GetColorMap() const { return colorMap; }
  int GetCurrentDepth() const { return currentDepth; }
  const PixelLayout& GetPixelLayout() const { return pixelLayout; }
  const ModeEntry& GetModeEntry(ScreenMode mode) const { return modeTable[static_cast<int>(mode)]; }

  // The chip's part of the machine state (video_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

 private:
  void WriteControl(uint8_t value);
  void WriteRegister(int r, uint8_t value);
  void ChangeMode(ScreenMode mode);
  void UpdateTableOffset(int r);
  bool InstallRendererSet(uint8_t depth, const PixelLayout* layout);
  // The fifth-sprite and collision bits of the frame just drawn.
  void CheckSprites();
  // Follows the interrupt output after a change of the flag or the enable bit; raises the
  // NMI on `cpu` (if any) on a rising edge and returns whether it rose.
  bool UpdateInterrupt(Z80Cpu* cpu);

  // Mode actions.
  void EnterMode() {}
  void RecomputeBackdropEntry();

  std::array<uint8_t, kVramSize> vram{};
  std::array<uint8_t, 8> registers{};
  uint8_t status = 0;
  uint8_t awaitingFirstByte = 1;
  uint8_t latchedByte = 0;
  uint8_t readAhead = 0;
  uint16_t address = 0;
  bool nmiLine = false;
  bool spriteLimit = false;
  Z80Cpu* nmiTarget = nullptr;
  ScreenMode screenMode = ScreenMode::Text;
  uint8_t textColor = 0;
  uint8_t backdropColor = 0;
  uint16_t nameTable = 0;
  uint16_t colorTable = 0;
  uint16_t patternTable = 0;
  uint16_t spriteAttrTable = 0;
  uint16_t spritePatternTable = 0;
  uint8_t attachedPort = 0;
  std::array<ModeEntry, 4> modeTable{};
  std::array<uint8_t, kColorMapSize> colorMap{};
  int currentDepth = -1;
  PixelLayout pixelLayout{};
};
