// SPDX-License-Identifier: MIT
// One emulated console as every front end drives it: the desktop program, the headless
// runner and the libretro core each keep only their own user interface and host glue.
//
// A session sets the machine up with its options, finds and loads the boot ROM (each front
// end hands in its own search order), loads a cartridge (by name through the host's
// ImageSource, or from bytes), runs slices or whole frames, hands out the sound in emulated
// time, and saves and loads states (the state image: a header that names the cartridge by
// its digest, then the session's part and the machine's payload).
//
// Sound: with an output rate (UseEmulatedTimeAudio, before Initialize) the machine makes the
// samples of every cycle it runs, and TakeAudio hands them out: the same stream for every
// front end (the desktop program queues them for its device, the runner records them, the
// libretro core sends them per frame), keeping the console's timing however fast the host
// runs. Without one the machine makes none and the sound is not available.
//
// Threads: as the ConsoleMachine it holds: one thread at a time (the caller serialises), the
// frame and trap callbacks on the thread inside Run or RunFrame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/image_source.h"
#include "core/bus/timer_services.h"
#include "core/debug/machine_debugger.h"
#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"

// What shapes the machine.
struct SessionOptions {
  // Attached from the next reset (from Initialize when given there).
  bool superGameModule = true;
  // The console's four sprites a line drawn, rather than every sprite.
  bool spriteLimit = false;
  NmiControlType speedControl = NmiControlType::Fixed;
  // At the region's own rate (60, or 50 on the PAL console) the NMI period is the frame.
  uint32_t nmiFrequency = ConsoleMachine::kDefaultNmiFrequency;
  // The NTSC or the PAL console, from the next reset (from Initialize when given there).
  VideoStandard region = VideoStandard::Ntsc;
  // VRAM accesses through the video chip's access windows, as on the console; off, every
  // access lands.
  bool vramTiming = true;

  friend bool operator==(const SessionOptions&, const SessionOptions&) = default;
};

// Where the boot ROM is looked for, in order: the first place that exists is the one, so
// that a broken file of the user's is reported rather than passed over.
struct BootRomSearch {
  std::vector<std::string> places;
  // The one length a file may have (the console's 8 KB, for a front end that takes no
  // shorter image); 0: any the machine takes.
  uint32_t exactLength = 0;
  // Runs when no place exists, or the one that exists cannot be used; without it either is
  // a failure.
  const uint8_t* builtIn = nullptr;
  uint32_t builtInLength = 0;
};

struct BootRomResult {
  bool loaded = false;
  bool builtIn = false;  // the built-in image runs
  // The place that exists (loaded or refused); empty when none of them does.
  std::string path;
  // Why `path` could not be used, as a clause; also when the built-in image took over.
  std::string problem;
};

class EmulationSession {
 public:
  // `images` reads what is loaded by name, `timers` as ConsoleMachine takes them (null: no
  // Timer mode); neither is owned, both must outlive the session.
  explicit EmulationSession(ImageSource* images, TimerServices* timers = nullptr);
  ~EmulationSession();
  EmulationSession(const EmulationSession&) = delete;
  EmulationSession& operator=(const EmulationSession&) = delete;

  // Before Initialize: samples at `sampleRate` a second (sound on from Initialize).
  // Otherwise none.
  void UseEmulatedTimeAudio(int sampleRate);

  // Sets the machine up; false when it cannot be (no memory image, a device refused).
  bool Initialize(const SessionOptions& options = {});
  // Later changes: the sprite limit at once, the module at the next reset, the speed
  // control and NMI frequency at once. False when the machine refused the speed control
  // (Timer mode without the host's timer); GetOptions then says what the machine runs, and
  // the rest is applied.
  bool SetOptions(const SessionOptions& options);
  const SessionOptions& GetOptions() const { return options; }

  BootRomResult LoadBootRom(const BootRomSearch& search);
  // False, with GetLoadProblem saying why, when the image is refused; the cartridge that ran
  // before then runs on. The board is the one the image's rules pick, or the one named
  // `board` when that is not empty.
  bool LoadCartridgeFile(const std::string& name, std::string_view board = {});
  bool LoadCartridgeData(const uint8_t* data, uint32_t length, std::string_view board = {});
  // Why the last load refused its image, as a clause.
  const std::string& GetLoadProblem() const { return machine.GetLoadProblem(); }
  bool HasCartridge() const { return machine.GetCartridgeImage() != nullptr; }
  // SHA-256 of the cartridge, computed once as it loads (all zeros without one): it names
  // the cartridge in the states.
  const CartridgeDigest& GetCartridgeDigest() const { return cartridgeDigest; }

  void Reset();

  // Runs `cycles` CPU cycles (a slice), the NMI-period boundaries they cross included, or
  // until the debugger stops it (Debugger().IsStopped()). Returns the cycles that ran. A
  // run after a stop goes on from there.
  uint32_t Run(uint32_t cycles);
  // Runs to the end of the NMI period in progress: one frame; or to the debugger's stop,
  // whose reason it returns (Debugger().GetStop() says where).
  StopReason RunFrame();
  // Frames (NMI periods) completed since Initialize.
  uint64_t GetFrames() const { return frames; }

  // Called at every NMI-period boundary, after the session's own count; see ConsoleMachine.
  void SetFrameCallback(FrameCallback callback, void* context);
  // Called for every invalid sequence, after the debugger has seen it.
  void SetTrapCallback(TrapCallback callback, void* context);

  // Breakpoints and steps (nothing set costs the runs nothing).
  MachineDebugger& Debugger() { return debugger; }
  const MachineDebugger& Debugger() const { return debugger; }

  // Emulated-time sound: appends to `out` the samples from the last call up to where the
  // runs so far have brought the emulated time; returns how many. None without
  // UseEmulatedTimeAudio.
  size_t TakeAudio(std::vector<int16_t>& out);
  int GetAudioRate() const { return static_cast<int>(audioRate); }

  // The state image of the machine now; empty before Initialize; between runs only.
  std::vector<uint8_t> SaveState() const;
  // The same written into `out`, allocating nothing: its size, or 0 before Initialize or
  // when `out` is too small. `savedAt` is the header's label: now, unless the caller wants
  // the same machine to give the same bytes whenever it is saved.
  size_t SaveStateInto(std::span<uint8_t> out, int64_t savedAt = StateTimeNow()) const;
  // A buffer this size holds every state of the machine as it is set up now (see
  // StateImageBound); 0 before Initialize.
  size_t GetStateSizeBound() const { return StateImageBound(machine); }
  // Checks a state image whole, then applies it; on a refusal (false, `problem` says why,
  // as a clause) the machine is unchanged. Zero bytes after the image are allowed. The
  // sound goes on from the state's place in emulated time (the machine keeps it), so that a
  // loaded state hands out the same samples per frame as the run it came from; a state of
  // another sound rate, or of a format before that place was kept, starts the sound
  // afresh, with no sound owed.
  bool LoadState(const uint8_t* data, size_t size, std::string* problem = nullptr);

  ConsoleMachine& Machine() { return machine; }
  const ConsoleMachine& Machine() const { return machine; }

 private:
  static void OnFrame(void* context);
  static int OnTrap(uint32_t address, uint32_t opcode, uint32_t length, void* context);
  void ApplySpeedControl();

  ImageSource* images;
  ConsoleMachine machine;
  MachineDebugger debugger{machine};
  SessionOptions options;
  CartridgeDigest cartridgeDigest{};
  uint32_t audioRate = 0;
  uint64_t frames = 0;
  bool frameEnded = false;
  FrameCallback frameCallback = nullptr;
  void* frameContext = nullptr;
  TrapCallback trapCallback = nullptr;
  void* trapContext = nullptr;
};
