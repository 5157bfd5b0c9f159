// SPDX-License-Identifier: MIT
// TMS9918A video display processor (the TMS9929A on the PAL console) with its 16 KB of VRAM.
//
// Ports (through the machine's port map, 0xA0-0xBF): an even port is the data port (VRAM),
// an odd port the control port on writes and the status port on reads. One 14-bit address
// serves reads and writes; reads come through a one-byte read-ahead latch.
//
// Timing (video_timing.h for the line layout), once the machine starts the raster: the chip
// runs against the CPU's cycle counter (a port access comes at the T-state it happens, see
// Z80Cpu), 228 T-states a line. Each picture line is drawn from the registers and VRAM as
// they are when the beam reaches it, and the sprite status (fifth sprite, collision) is set
// on the line where it happens; the lines are drawn lazily, when something that changes the
// picture happens and at the frame's end, so that a frame without mid-frame changes is
// drawn in one piece. The frame flag is set at the start of line 192: at the chip's own
// frame end (SetOwnFrames), or at the boundary the scheduler gives EndFrame. The
// interrupt output is the frame flag AND the enable bit of R1; the console's NMI comes on
// its rising edge (at the flag, or at once when a program enables the interrupt with the
// flag set; a port write reaches the CPU connected with ConnectNmi). VRAM accesses during
// the picture go through the access windows (access_windows.h): one that comes too soon
// after the last is lost (a write's byte replaces the one waiting; a read returns the byte
// the last read returned), and is counted.
// Without the raster (a chip on its own, as the renderer tests and benchmarks use it) there
// is no timing: the sprite status is worked out at EndOfFrame for the whole frame, every
// access lands, and Render draws the whole picture from the state as it is.
// Deliberately not emulated: changes within a line (a line is drawn as a whole), the
// read-ahead fetch's own window after an address set-up, and the 4 KB VRAM mode.
// Whether the fifth and later sprites of a line are drawn is a host setting
// (SetSpriteLimit); the status and collisions always follow the chip's four per line.
//
// Chip state lives here (video_processor.cpp); the raster, the lazy drawing and the
// hand-off of finished frames in video_frame.cpp; drawing is in mode_renderers.cpp and
// sprite_renderer.h, the sprite status in sprite_status.cpp. No locks: the machine
// serialises every caller.
#pragma once

#include <array>
#include <cstdint>

#include <memory>
#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"

#include "core/video/access_windows.h"
#include "core/video/frame_hook.h"
#include "core/video/video_display.h"
#include "core/video/video_timing.h"

// The four documented modes, then the undocumented combinations as the chip shows them:
// TextBanded (M1 with M3: text whose names pick among three thirds' patterns, as Graphics
// 2 does), Stripes (M1 with M2, with or without M3: 40 columns of four pixels of the text
// colour and two of the backdrop), MulticolorBanded (M2 with M3: multicolor whose blocks
// are taken per third of the picture, as Graphics 2 takes its patterns).
enum class ScreenMode : uint8_t {
  Text = 0,
  Graphics1 = 1,
  Graphics2 = 2,
  Multicolor = 3,
  TextBanded = 4,
  Stripes = 5,
  MulticolorBanded = 6,
};
inline constexpr int kScreenModeCount = 7;

class VideoProcessor;

// Draws rows [firstRow, endRow) of the frame (0-207) of one mode at one depth.
using ModeRenderer = void (*)(const VideoProcessor& video, uint8_t* frame, int32_t pitch,
                              int firstRow, int endRow);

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
  static constexpr StateSection kRasterSection{"BEAM", "the video processor's raster"};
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

  // FrameHook: the frame ends at the CPU's counter.
  bool EndOfFrame(Z80Cpu& cpu) override;
  // The frame ends at cycle `at` (the scheduler's boundary, which the last instruction
  // may have overshot): the flag if the chip has not set it itself, the rest of the
  // frame's lines and sprite status, the finished frame handed over, and the next frame
  // counted from `at`. True when it raised the NMI on `cpu`.
  bool EndFrame(Z80Cpu& cpu, uint32_t at);

  // --- The raster (video_frame.cpp) ---

  // The console's video standard: lines a frame and colours. A host setting, kept over
  // Reset; NTSC by default.
  void SetStandard(VideoStandard standard);
  VideoStandard GetStandard() const { return standard; }
  const RasterTiming& GetTiming() const { return TimingOf(standard); }
  // Starts (or restarts) the raster against the connected CPU's counter: the first flag
  // comes the standard's reset-to-flag time after `cycle`.
  void StartRaster(uint32_t cycle);
  bool HasRaster() const { return raster; }
  // On: the chip sets the frame flag itself at its frame's end (the scheduler's NMI period
  // is the frame). Off: only at EndFrame.
  void SetOwnFrames(bool on) { ownFrames = on; }
  // The CPU cycle at which the frame in progress began (the last flag, or where it would
  // have been).
  uint32_t GetFrameStart() const { return frameStart; }
  // The cycle of the frame's own end: its start and one frame's cycles.
  uint32_t GetFrameEnd() const { return frameStart + GetTiming().FrameCycles(); }
  // Whether frames are drawn for the host as the beam goes (on by default); off, Render
  // draws the picture from the state as it is when it is called.
  // Taken at once when the frame in progress has no lines drawn yet (the frame callback
  // runs there), else from the next frame.
  void SetFrameDrawing(bool on);
  // On (the default): VRAM accesses go through the access windows. Off: every access
  // lands at once, for programs written only for emulators.
  void SetAccessWindows(bool on) { accessWindows = on; }
  bool HasAccessWindows() const { return accessWindows; }
  struct LostAccesses {
    uint32_t count = 0;
    uint16_t firstPc = 0;       // the instruction that made the first one
    uint16_t firstAddress = 0;  // its VRAM address
  };
  const LostAccesses& GetLostAccesses() const { return lost; }
  void ClearLostAccesses() { lost = {}; }

  // VideoDisplay
  bool SetColorMapEntry(int8_t index, uint8_t value) override;
  bool GetFrameInfo(FrameInfo* info) const override;
  bool Render(void* frame, uint8_t depth, int32_t pitch, const PixelLayout* layout) override;

  // --- Read-only views for the renderers, the headless runner and tests ---

  const std::array<uint8_t, kVramSize>& GetVram() const { return vram; }
  // The chip's 16 colours as 0x00RRGGBB in its standard (kPalette, or kPalPalette).
  const uint32_t* GetPalette() const;
  uint8_t PeekVram(uint32_t address) const { return vram[address & kAddressMask]; }
  // A debugger's edit: the byte changes, the chip's address, read-ahead and timing do not.
  void PokeVram(uint32_t address, uint8_t value) { vram[address & kAddressMask] = value; }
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

  // The chip's part of the machine state (video_state.cpp): the chip's section, then the
  // raster's (its place in the frame and the access in progress).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);
  void SaveRaster(StateWriter& out, uint32_t now) const;
  bool LoadRaster(StateReader& in, uint32_t now);

 private:
  void WriteControl(uint8_t value);
  void WriteRegister(int r, uint8_t value);
  void ChangeMode(ScreenMode mode);
  void UpdateTableOffset(int r);
  bool InstallRendererSet(uint8_t depth, const PixelLayout* layout);
  // The fifth-sprite and collision bits of picture lines [first, end).
  void CheckSprites(int first, int end);
  // Follows the interrupt output after a change of the flag or the enable bit; raises the
  // NMI on `cpu` (if any) on a rising edge and returns whether it rose.
  bool UpdateInterrupt(Z80Cpu* cpu);

  // Mode actions.
  void EnterMode() {}
  void RecomputeBackdropEntry();

  // The raster (video_frame.cpp).
  // Before a change to the picture at `cycle`: the lines the beam has passed, from the
  // state as it was, and with `sprites` their sprite status (a change that cannot touch the
  // sprites leaves it to the next status read or change that can).
  void CatchUp(uint32_t cycle, bool sprites);
  // Whether a VRAM byte at `at` is one the sprite status is worked out from.
  bool InSpriteTables(uint16_t at) const;
  void CatchUpSprites(uint32_t cycle);
  // Sets the flag when the chip's own frame end has passed.
  void CatchUpFlag(uint32_t cycle);
  uint32_t FramePosition(uint32_t cycle) const { return cycle - frameStart; }
  // Nothing to catch up at `cycle`: the beam is in the vertical blank before the frame's
  // first row, no access waits and no finished frame waits to be drawn (the common case,
  // kept to a few instructions).
  bool Quiet(uint32_t cycle) const {
    return FramePosition(cycle) < firstRowCycle && !accessPending && !frontDeferred;
  }
  // The access's cycle: the connected CPU's counter, which the CPU sets for a port access.
  uint32_t Now() const;
  // Whether a VRAM access at `cycle` is lost; otherwise notes when it is served.
  bool AccessLost(uint32_t cycle);
  void NoteLost();
  void DrawRows(int first, int end);
  AccessPattern GetAccessPattern() const;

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
  std::array<ModeEntry, kScreenModeCount> modeTable{};
  std::array<uint8_t, kColorMapSize> colorMap{};
  int currentDepth = -1;
  PixelLayout pixelLayout{};

  // The raster.
  VideoStandard standard = VideoStandard::Ntsc;
  bool raster = false;
  bool ownFrames = false;
  bool frameDrawing = true;
  bool accessWindows = true;
  uint32_t frameStart = 0;
  uint32_t firstRowCycle = 0;  // where in the frame its first row (top border) is due
  bool flagSet = false;        // the chip set this frame's flag itself
  int drawnRows = 0;           // of the frame being drawn
  int checkedLines = 0;        // picture lines whose sprite status is worked out
  bool drawing = false;        // the frame in progress is drawn as it goes
  // The last VRAM access: served at `servedAt` (cycles); until then another takes its
  // place. `accessAddress` is where it went; a write keeps the byte it overwrote.
  bool accessPending = false;
  bool pendingWrite = false;
  uint32_t servedAt = 0;
  uint16_t accessAddress = 0;
  uint8_t overwritten = 0;
  uint8_t lastRead = 0;  // what the chip's data register held before the access
  LostAccesses lost;
  // The finished frame (front) and the one being drawn (back), at the depth of the last
  // Render; front is what Render hands out while `frontValid`. A frame without changes
  // while the beam drew it is the state as it stood at the frame's end: it is drawn only
  // when it is wanted (`frontDeferred`: straight into the host's buffer by Render, or
  // into front before the first change after the frame's end), so that such a frame costs
  // one drawing and no copy.
  struct FreeAligned {
    void operator()(uint8_t* bytes) const;
  };
  using FrameBytes = std::unique_ptr<uint8_t[], FreeAligned>;
  FrameBytes front;
  FrameBytes back;
  bool frontValid = false;
  bool frontDeferred = false;
};
