// One emulated console as every front end drives it: the desktop program, the headless
// runner and the libretro core each keep only their own user interface and host glue.
//
// A session sets the machine up with its options, finds and loads the boot ROM (each front
// end hands in its own search order), loads a cartridge (by name through the host's
// ImageSource, or from bytes), runs slices or whole frames, hands out the sound in emulated
// time, and saves and loads states (the state image: a header that names the cartridge by
// its digest, then the session's sound clock and the machine's payload).
//
// Sound goes one of two ways, chosen before Initialize: to a host's audio device, which
// mixes the voices as it pulls (UseAudioOutput, the desktop program), or to an offline mixer
// whose samples TakeAudio hands out as far as the emulated time has reached
// (UseEmulatedTimeAudio, the runner and the libretro core), so that the sound keeps the
// console's timing however fast the host runs.
//
// Threads: as the ConsoleMachine it holds: one thread at a time (the caller serialises), the
// frame and trap callbacks on the thread inside Run or RunFrame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/image_source.h"
#include "core/bus/timer_services.h"
#include "core/debug/machine_debugger.h"
#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"
#include "core/sound/mixer.h"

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

  // Before Initialize: the sound to a host's device, or to an offline mixer at `sampleRate`
  // (sound on). Neither: silence.
  void UseAudioOutput(AudioOutput* output);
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
  // before then runs on.
  bool LoadCartridgeFile(const std::string& name);
  bool LoadCartridgeData(const uint8_t* data, uint32_t length);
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
  int GetAudioRate() const { return mixer ? mixer->GetSampleRate() : 0; }

  // The state image of the machine now, with the session's sound clock; empty before
  // Initialize; between runs only.
  std::vector<uint8_t> SaveState() const;
  // Checks a state image whole, then applies it; on a refusal (false, `problem` says why,
  // as a clause) the machine is unchanged. Zero bytes after the image are allowed. The
  // sound goes on from the state's clock, so that a loaded state hands out the same samples
  // per frame as the run it came from; a state of another sound rate, or of the format
  // without a clock, starts the clock afresh, with no sound owed.
  bool LoadState(const uint8_t* data, size_t size, std::string* problem = nullptr);

  ConsoleMachine& Machine() { return machine; }
  const ConsoleMachine& Machine() const { return machine; }

 private:
  static void OnFrame(void* context);
  static int OnTrap(uint32_t address, uint32_t opcode, uint32_t length, void* context);
  void ApplySpeedControl();

  ImageSource* images;
  // With emulated-time sound only. Before the machine, whose chips' voices and streams it
  // mixes, so that it goes after them.
  std::unique_ptr<Mixer> mixer;
  ConsoleMachine machine;
  MachineDebugger debugger{machine};
  SessionOptions options;
  CartridgeDigest cartridgeDigest{};
  // The emulated time run but not yet handed out as sound, in cycles x the sample rate
  // (see SessionStatePart); 0 without emulated-time sound.
  uint64_t audioPending = 0;
  uint64_t frames = 0;
  bool frameEnded = false;
  FrameCallback frameCallback = nullptr;
  void* frameContext = nullptr;
  TrapCallback trapCallback = nullptr;
  void* trapContext = nullptr;
};
