// SPDX-License-Identifier: MIT
// The emulated console as one object: the Z80 with the console's memory map and I/O bus,
// the video processor, the controllers and the sound generator, the BIOS and cartridge
// images, the Super Game Module, and the cycle scheduler that cuts emulated time into NMI
// periods.
//
// The scheduler: at the region's own NMI frequency (60 NTSC, 50 PAL) in Fixed mode the
// NMI period is the console's frame, and each boundary is the video processor's frame
// flag, at the start of its line 192 (the chip sets the flag itself at that cycle); at
// other frequencies a period is the region's clock divided by the frequency, in Dynamic
// mode as measured, in Timer mode as the host's timer ticks, and the chip's frame follows
// the boundaries. Each boundary falls at its own cycle: the last instruction of a period
// overshoots it, and the next period is counted from the boundary, not from where that
// instruction ended. The spinners' pulses are events of the run as well: those host input
// handed over are spread when a run starts (over the rest of the period, see PulseSpan),
// and each pulls the CPU's maskable interrupt once an instruction has ended at or past its
// cycle, whatever the slices.
//
// Ports: video processor in/out 0xA0-0xBF; controllers in 0xE0-0xFF, out 0x80-0x9F and
// 0xC0-0xDF; sound generator out 0xE0-0xFF (its READY holds the CPU on every write); the
// module's memory ports out 0x53 and 0x7F,
// its sound chip out 0x50-0x51 and in 0x52. Memory: see ConsoleMemory (boot ROM and
// cartridge read-only, the 1 KB RAM mirrored, MegaCart banks, the module's RAM). The images
// are shown where they are kept, not copied.
//
// Threads. The machine has one owner at a time, the same in every speed-control mode:
// - Run, Reset, LoadBios, LoadCartridge, SetSpeedControl, SetFrameCallback, Initialize and
//   the accessors of the chips are called by one thread at a time; the caller serialises
//   them (the desktop program's EmulationLock: the emulation thread holds it for Run, the
//   user-interface thread for Reset, LoadCartridge, SetSpeedControl, SetFrameCallback).
// - The frame hook, the frame callback and the CPU's trap callback always run on the thread
//   inside Run. From inside them any operation but Run and the destructor may be called:
//   Reset, LoadCartridge, SetFrameCallback (also replacing the running callback) and
//   SetSpeedControl (also stopping the timer) take effect when the callback returns.
// - Timer mode: the timer's thread only marks a period boundary as due. The thread in Run
//   runs it (frame hook, then frame callback) before its next piece of at most
//   kTimerPieceCycles, so it comes within about half a millisecond of emulated time while a
//   slice runs; ticks that come while no Run is in progress (the emulation paused, or
//   waiting between slices) wait for the next Run, several of them as one boundary.
// - Any thread, at any time: GetSpeedControlMode and Z80Cpu::RaiseNmi.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/image_data.h"
#include "core/bus/timer_services.h"
#include "core/cartridge/cartridge_board.h"
#include "core/cartridge/cartridge_boards.h"
#include "core/controllers/controller_ports.h"
#include "core/machine/console_memory.h"
#include "core/sound/ay8910.h"
#include "core/sound/sound_generator.h"
#include "core/sound/sound_mix.h"
#include "core/video/video_processor.h"
#include "core/z80/z80_cpu.h"

class StateReader;

enum class NmiControlType : uint8_t { Fixed = 0, Timer = 1, Dynamic = 2 };

using FrameCallback = void (*)(void* context);

class ConsoleMachine {
 public:
  // The NTSC console's figures (the colour-burst crystal / 2, and its frame); the PAL
  // console's are the region's (GetCpuClock, GetDefaultNmiFrequency).
  static constexpr uint32_t kCpuClock = kNtscTiming.cpuClock;
  static constexpr uint32_t kDefaultNmiFrequency = 60;
  static constexpr uint32_t kPalNmiFrequency = 50;
  static constexpr uint32_t kDefaultPeriodCycles = kNtscTiming.FrameCycles();  // 59,736
  // Where the boot ROM keeps the console's frame rate (60, or 50 on the PAL console).
  static constexpr uint16_t kBiosRegionByte = 0x0069;
  static constexpr uint32_t kMeasurementIntervalMs = 1000;
  // Longest stretch of Execute in Timer mode between two looks for a due boundary.
  static constexpr uint32_t kTimerPieceCycles = 2048;
  static constexpr uint16_t kBiosAddress = 0x0000;
  static constexpr uint16_t kCartridgeAddress = 0x8000;
  static constexpr uint32_t kMaxBiosLength = 0x2000;
  static constexpr uint32_t kMaxCartridgeLength = kMaxCartridgeImageLength;

  // `timerServices` supplies the tick count and the periodic timer (HostTimerServices on a
  // real host); with null, Timer mode cannot start and Dynamic mode never re-measures.
  explicit ConsoleMachine(TimerServices* timerServices = nullptr);
  ~ConsoleMachine();
  ConsoleMachine(const ConsoleMachine&) = delete;
  ConsoleMachine& operator=(const ConsoleMachine&) = delete;

  // 1 on success, also on every call after the first success; 0 on failure.
  int Initialize();
  // The image's length once it is in place; 0 on failure, and before Initialize (the image
  // then shows from Initialize on).
  // `image` is what the host read (ImageData): the bytes, or why there are none.
  uint32_t LoadBios(const ImageData& image);
  // The same, on the board the image's rules pick (see cartridge_boards.h), or on the one
  // named `board` when that is not empty; on failure the machine is unchanged. A board with
  // banks starts on bank 0.
  uint32_t LoadCartridge(const ImageData& image, std::string_view board = {});
  // The same two from bytes in memory (copied; the caller keeps its buffer).
  uint32_t LoadBiosData(const uint8_t* data, uint32_t length);
  uint32_t LoadCartridgeData(const uint8_t* data, uint32_t length, std::string_view board = {});
  // Why the last LoadBios or LoadCartridge refused its file, as a clause ("the file is
  // empty"); empty after a success.
  const std::string& GetLoadProblem() const { return loadProblem; }
  void Reset();
  // Whether the Super Game Module is attached, from the next Reset on (from Initialize when
  // set before it). Attached by default.
  void SetSuperGameModule(bool attached) { moduleWanted = attached; }
  bool IsSuperGameModulePresent() const { return memory.IsModulePresent(); }
  // NTSC (the default) or the PAL console: the CPU clock, the video chip's lines and
  // colours, the boot ROM's frame-rate byte; from the next Reset on (from Initialize when
  // set before it).
  void SetRegion(VideoStandard region) { regionWanted = region; }
  VideoStandard GetRegion() const { return video.GetStandard(); }
  uint32_t GetCpuClock() const { return video.GetTiming().cpuClock; }
  uint32_t GetDefaultNmiFrequency() const {
    return GetRegion() == VideoStandard::Pal ? kPalNmiFrequency : kDefaultNmiFrequency;
  }

  Z80Cpu& GetCpu() { return cpu; }
  ConsoleMemory& GetMemoryMap() { return memory; }
  VideoProcessor& GetVideoProcessor() { return video; }
  ControllerPorts& GetControllers() { return controllers; }
  SoundControl& GetSoundControl() { return soundMix; }
  SoundGenerator& GetSoundGenerator() { return sound; }
  Ay8910& GetAy8910() { return ay; }
  // Both chips' sound: the samples of the cycles run so far (see SoundMix).
  SoundMix& GetSoundMix() { return soundMix; }
  int EnableSound(int on) { return soundMix.SetSoundOn(on); }

  // Runs `cycles` CPU cycles, processing the NMI-period boundaries they cross; returns the
  // CPU's cycle counter. The sound of the cycles run is queued in the mix at the end.
  uint32_t Run(uint32_t cycles);
  // The previous NMI frequency, or 0 on failure. A frequency of 0, or one above the CPU
  // clock (a period of no cycles), is refused.
  uint32_t SetSpeedControl(NmiControlType mode, uint32_t frequency);
  // The same for a raw stored mode value; values other than 0, 1, 2 are refused.
  uint32_t SetSpeedControl(uint8_t mode, uint32_t frequency);
  int SetFrameCallback(FrameCallback callback, void* context);

  // The machine's state as one payload (machine_state.cpp): the CPU, memory, the chips and
  // the scheduler's place in the NMI period; empty before Initialize. Between slices only,
  // by the thread that may call Run.
  std::vector<uint8_t> SaveState() const;
  // The same written to `out` (a writer over a front end's buffer, say); false, with nothing
  // written, before Initialize.
  bool SaveState(StateWriter& out) const;
  // Applies a payload SaveState wrote, after checking all of it: on a refusal (false,
  // `problem` says why, as a clause) nothing has changed. `earlierSound`: the payload of a
  // state format before the sound ran in emulated time (formats 1 and 2), whose sound
  // starts afresh.
  bool LoadState(const uint8_t* data, size_t size, std::string* problem = nullptr,
                 bool earlierSound = false);

  NmiControlType GetSpeedControlMode() const { return mode.load(std::memory_order_relaxed); }
  uint32_t GetNmiFrequency() const { return nmiFrequency; }
  // Cycles before the next boundary (0 once the counter has reached it).
  uint32_t GetCyclesLeft() const;
  uint32_t GetCyclesPerPeriod() const { return cyclesPerPeriod; }
  // The longest NMI period the machine runs now, in cycles: its frequency's, or in Dynamic
  // mode the measured one when that is longer. A state may leave no more of a period.
  uint32_t GetLongestPeriod() const;
  const uint8_t* GetBiosImage() const { return biosImage.get(); }
  uint32_t GetBiosLength() const { return biosLength; }
  // The cartridge's ROM as its board holds it: the image (GetCartridgeLength bytes), then
  // 0xFF. Null and 0 without a cartridge.
  const uint8_t* GetCartridgeImage() const { return board ? board->GetRom() : nullptr; }
  uint32_t GetCartridgeLength() const { return board ? board->GetImageLength() : 0; }
  // The board, or null without a cartridge.
  const CartridgeBoard* GetCartridgeBoard() const { return board.get(); }
  CartridgeBoard* GetCartridgeBoard() { return board.get(); }
  // As reports name it: "standard", "megacart"; "none" without a cartridge.
  const char* GetCartridgeBoardName() const { return board ? board->GetName() : "none"; }
  // 0 for a board without banks.
  uint32_t GetCartridgeBanks() const { return board ? board->GetBanks() : 0; }

 private:
  static void OnTimerTick(void* context);
  void PeriodBoundary(uint32_t at);
  void RunTimed(uint32_t cycles);
  bool PulseEventIn(uint32_t now, int32_t& cycles);
  uint32_t PulseSpan() const;
  uint32_t NextPeriodLength();
  // Whether the NMI period is the video chip's own frame (Fixed mode at the region's
  // frequency); tells the chip.
  bool PeriodIsFrame() const;
  void FollowPeriodRule();
  // The region setting taken, at Initialize and at each Reset.
  void ApplyRegion();
  void PresentRegionByte();
  uint32_t InPlace(uint32_t length) const { return cpu.GetMemory() != nullptr ? length : 0; }
  void DropBios();
  // The module setting taken: at Initialize and at each Reset.
  void AttachModule();
  void StopTimer();
  bool ReadState(StateReader& in, bool earlierSound);

  Z80Cpu cpu;
  VideoProcessor video;
  ControllerPorts controllers;
  SoundGenerator sound;
  Ay8910 ay;  // the Super Game Module's, on ports 0x50-0x52
  SoundMix soundMix{sound, ay, &cpu.cycles};
  // Before the memory map, which points at it: the map goes first.
  std::unique_ptr<CartridgeBoard> board;
  ConsoleMemory memory{cpu};
  int initialized = 0;
  std::unique_ptr<uint8_t[]> biosImage;  // ConsoleMemory::kBiosSize bytes, 0xFF after the file
  uint32_t biosLength = 0;
  std::string loadProblem;
  bool moduleWanted = true;
  VideoStandard regionWanted = VideoStandard::Ntsc;
  uint8_t biosRegionByte = 0;  // the image's own byte at kBiosRegionByte

  // Scheduler.
  std::atomic<NmiControlType> mode{NmiControlType::Fixed};
  uint32_t timer = 0;
  bool periodRequested = false;
  uint32_t nmiFrequency = kDefaultNmiFrequency;
  // The cycle of the next boundary (Fixed and Dynamic modes).
  uint32_t nextBoundary = kDefaultPeriodCycles;
  // Timer mode's boundaries come from the timer: the cycles left of the period in progress
  // when it began, for when it ends.
  uint32_t timerLeft = 0;
  bool firstRun = true;
  uint32_t cyclesPerPeriod = kDefaultPeriodCycles;
  uint32_t measurementDeadline = 0;
  uint32_t measurementBase = 0;
  FrameCallback frameCallback = nullptr;
  void* frameContext = nullptr;

  TimerServices* timerServices;
  // Set by the timer's thread, taken by the thread in Run: the only state they share.
  std::atomic<bool> boundaryDue{false};
};
