// SPDX-License-Identifier: MIT
// Runs the console without a window or a sound device, as the emulation thread does with
// the CPU speed unlocked in Fixed mode (slices of 23,866 cycles, input polled before each
// slice), but without pacing. Takes screenshots and compares them with golden pictures,
// records the mixed audio, dumps VRAM and memory, counts invalid instructions and calls
// into boot ROM entries that are not provided.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/controllers/controller_types.h"
#include "core/debug/symbols.h"
#include "core/machine/console_machine.h"
#include "core/session/emulation_session.h"
#include "frontends/headless/frame_capture.h"
#include "frontends/headless/input_script.h"
#include "frontends/headless/trace_writer.h"
#include "host/audio/vgm_recorder.h"
#include "host/files/file_images.h"

// When several apply, the run exits with the lowest.
enum HeadlessExit : int {
  kExitOk = 0,
  kExitMachine = 1,  // the emulated machine could not be set up
  kExitUsage = 2,
  kExitBios = 3,
  kExitCartridge = 4,
  kExitOutput = 5,       // a screenshot, audio, VGM, VRAM or memory file could not be written
  kExitInvalid = 6,      // --fail-on invalid, and an invalid instruction was executed
  kExitOsStub = 7,       // --fail-on os-stub, and a boot ROM entry not provided was called
  kExitMismatch = 8,     // an --expect-screenshot frame differs from its golden picture
  kExitState = 9,        // the --load-state file was refused (another cartridge, damaged, ...)
  kExitVramTiming = 10,  // --fail-on vram-timing, and a VRAM access was lost
  kExitEeprom = 11,      // the --eeprom file was refused (no EEPROM, not the EEPROM's size)
  kExitBreak = 12,       // a --break address was reached
  kExitUntil = 13,       // the --until address was never reached
  kExitRam = 14,         // an --expect-ram byte was not in memory after the run
};

struct HeadlessOptions {
  std::string cartridge;
  // The image inside a zip archive `cartridge`; empty: the archive's only one.
  std::string entry;
  // The board to put the cartridge on; empty: the one the image's rules pick.
  std::string board;
  // The cartridge's EEPROM: read before the run (a missing file is a new, erased one) and
  // written after it.
  std::string eeprom;
  // What is plugged into ports 1 and 2.
  std::array<ControllerType, 2> controllers{ControllerType::Hand, ControllerType::Hand};
  std::string bios;  // empty: COLECO.ROM beside the executable
  uint32_t frames = 600;
  uint32_t nmiFrequency = ConsoleMachine::kDefaultNmiFrequency;
  VideoStandard region = VideoStandard::Ntsc;
  bool vramTiming = true;    // VRAM accesses through the video chip's access windows
  bool spriteLimit = false;  // the console's four sprites a line drawn, not every one
  std::string inputFile;     // "-": standard input
  std::string screenshot;
  std::vector<std::pair<uint32_t, std::string>> screenshotsAt;
  std::vector<std::pair<uint32_t, std::string>> expectedScreenshots;
  int depth = 32;
  std::string audio;
  // A VGM file of both sound chips' writes over the run.
  std::string vgm;
  std::string vram;
  std::string ram;
  // A save state to start from; the frames of the run count from it.
  std::string loadState;
  // (N, FILE): the state after frame N, at the end of the slice that completes it.
  std::vector<std::pair<uint32_t, std::string>> saveStates;
  bool superGameModule = true;
  bool failOnInvalid = false;
  bool failOnOsStub = false;
  bool failOnVramTiming = false;
  // The report carries the audio's hash: the machine makes the samples even without `audio`.
  bool hashAudio = false;
  // Debugging: every instruction to this file; label files for the addresses typed; stop
  // at any of `breaks` (a failure) or at `until` (the run's end); bytes that must be in
  // memory after the run (ADDRESS=BYTE). Addresses as typed, resolved with the symbols.
  std::string trace;
  std::vector<std::string> symbolFiles;
  std::vector<std::string> breaks;
  std::string until;
  std::vector<std::string> expectedRam;
};

// An --expect-ram check after the run.
struct RamCheck {
  uint16_t address = 0;
  uint8_t expected = 0;
  uint8_t actual = 0;
};

struct HeadlessReport {
  uint32_t frames = 0;
  uint64_t cycles = 0;
  std::string cartridgeBoard = "none";  // the board's name
  uint32_t cartridgeBanks = 0;          // a board with banks only
  bool superGameModule = false;
  double hostSeconds = 0;
  double speed = 0;  // emulated seconds / host seconds
  uint32_t invalidCount = 0;
  uint16_t firstInvalidAddress = 0;
  uint8_t firstInvalidByte = 0;
  uint32_t osStubCalls = 0;
  uint16_t firstOsStub = 0;  // the jump-table entry's address
  // VRAM accesses lost to the video chip's timing, with the first one's instruction and
  // VRAM address.
  uint32_t vramLost = 0;
  uint16_t firstVramLostPc = 0;
  uint16_t firstVramLostAddress = 0;
  // Lower-case hex; empty when there was nothing to hash (no frame, audio not mixed).
  std::string frameSha256;
  std::string audioSha256;
  std::string vramSha256;
  // Why the run ended: "frames" (all of --frames run), "break" or "until" (the address
  // reached), with where: the instruction about to run, its text and name.
  std::string stopReason = "frames";
  uint16_t stopPc = 0;
  std::string stopInstruction;
  std::string stopSymbol;
  uint64_t stopCycle = 0;
  std::vector<RamCheck> ramChecks;

  // `stable`: without the host timings, which change from run to run; the line then ends
  // with the hashes.
  std::string ToLine(bool stable = false) const;
  std::string ToJson(bool stable = false) const;
};

class HeadlessRunner {
 public:
  static constexpr uint32_t kSliceCycles = 23866;
  static constexpr uint32_t kAudioRate = 48000;
  static constexpr uint32_t kMaxNmiFrequency = 1000;
  static constexpr uint32_t kMaxSymbolFileBytes = 64u << 20;

  explicit HeadlessRunner(HeadlessOptions options);
  ~HeadlessRunner();

  // Returns the exit status; Errors() say why it is not kExitOk, Warnings() what the run
  // ignored.
  int Run();
  const HeadlessReport& Report() const { return report; }
  const std::vector<std::string>& Errors() const { return errors; }
  const std::vector<std::string>& Warnings() const { return warnings; }
  // The errors, one a line.
  std::string Error() const;
  ConsoleMachine& Machine() { return session.Machine(); }
  // Before Run, for breakpoints of kinds the options do not give (the benchmarks').
  EmulationSession& Session() { return session; }

 private:
  struct Host;
  struct Expected {
    uint32_t frame = 0;
    std::string path;
    RgbFrame picture;
  };
  static void OnFrame(void* context);
  static int OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t length,
                                  void* context);
  int Fail(int status, std::string message);
  bool CheckOptions();
  bool ReadInputScript();
  bool LoadImages();
  int LoadBootRom();
  void Compare(Expected& expected);
  void WriteOutputs();
  void ApplyInputEvents();
  bool LoadStartState();
  // The --eeprom file into the cartridge's EEPROM, and back after the run.
  bool LoadEeprom();
  void StoreEeprom();
  // The symbol files read, the addresses resolved, the breakpoints set, the trace opened.
  bool PrepareDebugging();
  // An address as typed (a name, $hex, 0xhex, with @BANK for a banked window's bank).
  bool ResolveAddress(const char* option, const std::string& text, uint16_t* address,
                      int32_t* bank);
  void NoteStop();
  void CheckRam();
  void SaveDueStates();
  // Whether a picture of frame `frame` will be taken (a screenshot, a comparison, the
  // last frame's): only those frames are drawn as the beam goes.
  bool WantsPicture(uint32_t frame) const;

  HeadlessOptions options;
  HeadlessReport report;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  InputScript script;
  size_t nextEvent = 0;
  std::vector<std::pair<uint32_t, std::string>> pendingSaves;  // by frame, latest first
  std::vector<Expected> expected;
  std::unique_ptr<Host> host;
  FileImages images;
  EmulationSession session{&images};
  ConsoleMachine& machine = session.Machine();
  VgmRecorder music;
  bool outputFailed = false;
  bool mismatch = false;
  SymbolTable symbols;
  std::unique_ptr<TraceWriter> trace;
  int untilId = 0;
  bool stoppedAtBreak = false;
  bool stoppedAtUntil = false;
  struct RamExpectation {
    uint16_t address = 0;
    uint8_t value = 0;
  };
  std::vector<RamExpectation> ramExpectations;
};
