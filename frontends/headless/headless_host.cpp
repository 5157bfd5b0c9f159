// SPDX-License-Identifier: MIT
#include "frontends/headless/headless_host.h"

#include <fstream>

#include "frontends/headless/media_files.h"

namespace {

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

// Script inputs are numbered as the key map's entries.
static_assert(static_cast<int>(ScriptInput::Keypad0) == kInputKeypad0);
static_assert(static_cast<int>(ScriptInput::FireLeft) == kInputLeftFire);
static_assert(static_cast<int>(ScriptInput::FireRight) == kInputRightFire);
static_assert(static_cast<int>(ScriptInput::Up) == kInputUp);
static_assert(static_cast<int>(ScriptInput::Right) == kInputRight);
static_assert(static_cast<int>(ScriptInput::Purple) == kInputPurple);
static_assert(static_cast<int>(ScriptInput::Pedal) == kInputPedal);

bool HeadlessRunner::Host::ListenForOsStubs(ConsoleMachine& machine) {
  return machine.GetCpu().RegisterPorts(OsStubListener::kPorts, &osStubs) != 0;
}

// The script presses the key the controller's default key map assigns to the input, so
// the run goes through the same polling as the desktop program.
void HeadlessRunner::Host::SetInput(int controller, ScriptInput scriptInput, bool down) {
  const KeyMapEntry& entry = input.keyMaps[controller & 1][static_cast<KeyMapInput>(scriptInput)];
  keyboard.SetMappedKey(entry.keyCode, entry.keyData, down);
}

void HeadlessRunner::Host::Turn(int controller, int32_t pulses) {
  input.AddPulses(controller, pulses);
}

void HeadlessRunner::Host::PollInput(ConsoleMachine& machine) {
  input.PollInput(machine.GetControllers());
}

bool HeadlessRunner::Host::WriteVram(ConsoleMachine& machine, const std::string& path) {
  const auto& vram = machine.GetVideoProcessor().GetVram();
  return WriteBytes(path, vram.data(), vram.size());
}

// What the CPU sees at each address, without the side effects of a read.
bool HeadlessRunner::Host::WriteRam(ConsoleMachine& machine, const std::string& path) {
  std::vector<uint8_t> seen(Z80Cpu::kMemorySize);
  for (uint32_t address = 0; address < seen.size(); ++address) {
    seen[address] = machine.GetMemoryMap().Peek(static_cast<uint16_t>(address));
  }
  return WriteBytes(path, seen.data(), seen.size());
}

bool HeadlessRunner::Host::WriteAudio(const std::string& path) {
  return WriteWavMono16(path, static_cast<int>(kAudioRate), samples);
}
