// What the headless runner puts where the desktop program has its window, sound device
// and keyboard: an offline mixer, a key-state table fed from the script, PNG and WAV files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input/host_input.h"
#include "input/keyboard_state.h"
#include "machine/console_machine.h"
#include "sound/mixer.h"
#include "tools/headless/headless_runner.h"
#include "tools/headless/input_script.h"

struct HeadlessRunner::Host {
  // Before ConsoleMachine::Initialize: hands the machine its audio output.
  void AttachTo(ConsoleMachine& machine, bool withAudio);
  void SetInput(int controller, ScriptInput input, bool down);
  void PollInput(ConsoleMachine& machine);
  void AfterSlice(uint32_t cycles);
  bool WriteScreenshot(ConsoleMachine& machine, int depth, const std::string& path);
  bool WriteVram(ConsoleMachine& machine, const std::string& path);
  bool WriteAudio(const std::string& path);

  KeyboardState keyboard;
  HostInput input{&keyboard, nullptr};
  std::unique_ptr<Mixer> mixer;  // only when recording audio
  std::vector<int16_t> samples;
  uint64_t cyclesSoFar = 0;
};
