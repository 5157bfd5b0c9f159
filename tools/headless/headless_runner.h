// Runs the console without a window or a sound device, as the emulation thread does with
// the CPU speed unlocked in Fixed mode (slices of 23,866 cycles, input polled before each
// slice), but without pacing. Takes screenshots, records the mixed audio, dumps VRAM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/console_machine.h"
#include "tools/headless/input_script.h"

enum HeadlessExit : int {
  kExitOk = 0,
  kExitUsage = 2,
  kExitBios = 3,
  kExitCartridge = 4,
  kExitOutput = 5,  // a screenshot, audio or VRAM file could not be written
};

struct HeadlessOptions {
  std::string cartridge;
  std::string bios;  // empty: COLECO.ROM beside the executable
  uint32_t frames = 600;
  std::string inputFile;
  std::string screenshot;
  std::vector<std::pair<uint32_t, std::string>> screenshotsAt;
  int depth = 32;
  std::string audio;
  std::string vram;
  bool json = false;
};

struct HeadlessReport {
  uint32_t frames = 0;
  uint64_t cycles = 0;
  double hostSeconds = 0;
  double speed = 0;  // emulated seconds / host seconds
  uint32_t invalidCount = 0;
  uint16_t firstInvalidAddress = 0;
  uint8_t firstInvalidByte = 0;

  std::string ToLine() const;
  std::string ToJson() const;
};

class HeadlessRunner {
 public:
  static constexpr uint32_t kSliceCycles = 23866;
  static constexpr uint32_t kAudioRate = 48000;

  explicit HeadlessRunner(HeadlessOptions options);
  ~HeadlessRunner();

  // Returns the exit status; on failure Error() says why.
  int Run();
  const HeadlessReport& Report() const { return report; }
  const std::string& Error() const { return error; }
  ConsoleMachine& Machine() { return machine; }

 private:
  struct Host;
  static void OnFrame(void* context);
  static int OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t length,
                                  void* context);
  bool WriteScreenshot(const std::string& path);
  void ApplyInputEvents();

  HeadlessOptions options;
  HeadlessReport report;
  std::string error;
  InputScript script;
  size_t nextEvent = 0;
  std::unique_ptr<Host> host;
  ConsoleMachine machine;
  bool outputFailed = false;
};

// The directory holding the running executable, with a trailing '/'.
std::string ExecutableDirectory();
