// TMS9918A video display processor with its 16 KB of VRAM.
//
// Ports (through the machine's port map, 0xA0-0xBF): an even port is the data port (VRAM),
// an odd port the control port on writes and the status port on reads.
// Once per emulated frame the scheduler calls EndOfFrame: the sprite collision check, and
// the NMI when R1 enables it. The picture is drawn only when the host asks (Render).
// Deliberately not emulated: timing inside a frame (no scan lines, no access windows), the
// VRAM read-ahead buffer, the frame flag driven by the end of a frame (it toggles on every
// status read instead), the fifth-sprite flag and number, the four-sprites-per-line limit
// and sprite magnification.
//
// Chip state lives here (video_processor.cpp); drawing is in mode_renderers.cpp and
// sprite_renderer.h, the collision check in sprite_collision.cpp. No locks: the machine
// serialises every caller.
#pragma once

#include <array>
#include <cstdint>

#include "machine/port_device.h"
#include "video/frame_hook.h"
#include "video/video_display.h"

enum class ScreenMode : uint8_t { Text = 0, Graphics1 = 1, Graphics2 = 2, Multicolor = 3 };

class StateReader;
class StateWriter;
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
  static constexpr uint32_t kVramSize = 0x4000;
  static constexpr uint16_t kAddressMask = 0x3FFF;
  static constexpr int kColorMapSize = 17;
  static constexpr int kBackdropZeroEntry = 16;  // what colour 0 shows on a backdrop of 0

  static constexpr uint8_t kStatusFrame = 0x80;
  static constexpr uint8_t kStatusFifthSprite = 0x40;
  static constexpr uint8_t kStatusCollision = 0x20;

  static constexpr uint8_t kR1DisplayEnabled = 0x40;
  static constexpr uint8_t kR1NmiEnabled = 0x20;
  static constexpr uint8_t kR1LargeSprites = 0x02;

  VideoProcessor();

  // Nothing to open: all state is held by value.
  int Open() { return 1; }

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
  uint8_t GetTextColor() const { return textColor; }
  uint8_t GetBackdropColor() const { return backdropColor; }
  uint16_t GetNameTable() const { return nameTable; }
  uint16_t GetColorTable() const { return colorTable; }
  uint16_t GetPatternTable() const { return patternTable; }
  uint16_t GetSpriteAttrTable() const { return spriteAttrTable; }
  uint16_t GetSpritePatternTable() const { return spritePatternTable; }
  uint16_t GetReadAddress() const { return readAddress; }
  uint16_t GetWriteAddress() const { return writeAddress; }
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
  void CheckSpriteCollision();

  // Mode actions.
  void EnterMode() {}
  void RecomputeBackdropEntry();

  std::array<uint8_t, kVramSize> vram{};
  std::array<uint8_t, 8> registers{};
  uint8_t status = 0;
  uint8_t awaitingFirstByte = 1;
  uint8_t latchedByte = 0;
  uint16_t readAddress = 0;
  uint16_t writeAddress = 0;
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
