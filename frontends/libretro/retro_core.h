// SPDX-License-Identifier: MIT
// The console behind the libretro API: one emulation session, run one NMI period for each
// frame the front end asks for, its picture drawn at the period's boundary and turned into
// XRGB8888, and its sound in emulated time at 48 kHz (stereo, both channels alike), as the
// headless runner records it. Its states are the session's images, written straight into
// the front end's buffer (run-ahead and rewind save one every frame), and its RAM cheats
// are applied before every frame.
//
// Threads: the front end calls every libretro entry point from one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <libretro.h>

#include "core/machine/console_machine.h"
#include "core/session/emulation_session.h"
#include "frontends/libretro/cheat_list.h"
#include "frontends/libretro/core_options.h"
#include "frontends/libretro/pad_input.h"
#include "host/files/file_images.h"

// The front end's callbacks, as it handed them to the core.
struct FrontEnd {
  retro_environment_t environment = nullptr;
  retro_video_refresh_t videoRefresh = nullptr;
  retro_audio_sample_batch_t audioBatch = nullptr;
  retro_input_poll_t inputPoll = nullptr;
  retro_input_state_t inputState = nullptr;
  retro_log_printf_t log = nullptr;  // null: standard error

  void Log(retro_log_level level, const std::string& text) const;
};

class RetroCore {
 public:
  static constexpr uint32_t kAudioRate = 48000;

  explicit RetroCore(const FrontEnd& frontEnd);
  RetroCore(const RetroCore&) = delete;
  RetroCore& operator=(const RetroCore&) = delete;

  // The boot ROM (the user's from the system directory, else the open one) and the
  // cartridge. False, with the reason in the front end's log, when the cartridge is refused
  // or the machine cannot be set up.
  bool Load(const retro_game_info& game);
  // One NMI period: input polled, the machine run to the next boundary, the frame and the
  // period's audio handed to the front end.
  void Run();
  void Reset();

  // Picture size and timing under the current options.
  static void FillAvInfo(const CoreOptions& options, retro_system_av_info& info);
  const CoreOptions& GetOptions() const { return options; }

  // The size of the front end's state buffer: fixed from the load on, room for every state
  // the loaded machine makes (the session's bound).
  size_t GetStateSize() const { return stateSize; }
  // The session's state image into `data`, nothing allocated, the rest of `size` bytes
  // zeros (as a load allows); false, `data` untouched, when `size` is below GetStateSize().
  // The image carries no time of saving: the same machine gives the same bytes, as
  // netplay's checks expect. A state the session refuses to load leaves the core
  // unchanged, with the reason in the front end's log.
  bool SaveState(uint8_t* data, size_t size);
  std::vector<uint8_t> SaveState();
  bool LoadState(const uint8_t* data, size_t size);

  // A cheat from the front end; a malformed one is refused with the reason in the log.
  void SetCheat(unsigned index, bool enabled, const char* code);
  void ResetCheats() { cheats.Clear(); }

  // Every RAM a program may use, and the cartridge's EEPROM as the save RAM.
  void* GetMemoryData(unsigned id);
  size_t GetMemorySize(unsigned id);

  // What the front end plugged into each port (the Roller Controller takes both).
  void SetControllerTypes(const std::array<ControllerType, 2>& types);

 private:
  // Behind a format 1 image: the cycles run and the samples handed out, 8 bytes each.
  static constexpr size_t kFormat1ClockBytes = 16;

  static void OnFrame(void* context);
  static int OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t length,
                                  void* context);
  void ApplyOptions(const CoreOptions& wanted, bool atLoad);
  void LoadBootRom();
  void SendAudio();
  void Present();
  void DescribeMemory();

  const FrontEnd& frontEnd;
  FileImages images;
  EmulationSession session{&images};
  ConsoleMachine& machine = session.Machine();
  CoreOptions options;
  std::vector<uint8_t> indices;  // the frame as the video processor's 8-bit colour indices
  std::vector<uint32_t> pixels;
  bool invalidReported = false;
  bool bitmasks = false;  // the front end answers a pad's buttons in one call
  size_t stateSize = 0;
  bool stateTooLargeReported = false;
  CheatList cheats;
  std::vector<int16_t> mono;
  std::vector<int16_t> stereo;
  std::array<ControllerType, 2> controllerTypes{ControllerType::Hand, ControllerType::Hand};
  PadSpinners spinners;
};
