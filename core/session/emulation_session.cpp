// SPDX-License-Identifier: MIT
#include "core/session/emulation_session.h"

EmulationSession::EmulationSession(ImageSource* images, TimerServices* timers)
    : images(images), machine(timers) {
  machine.GetCpu().SetTrapCallback(&EmulationSession::OnTrap, this);
}

EmulationSession::~EmulationSession() {
  machine.SetFrameCallback(nullptr, nullptr);
}

void EmulationSession::UseEmulatedTimeAudio(int sampleRate) {
  audioRate = sampleRate > 0 ? static_cast<uint32_t>(sampleRate) : 0;
  machine.GetSoundMix().SetOutputRate(audioRate);
}

bool EmulationSession::Initialize(const SessionOptions& wanted) {
  options = wanted;
  machine.SetSuperGameModule(options.superGameModule);
  machine.SetRegion(options.region);
  if (machine.Initialize() == 0) return false;
  machine.GetVideoProcessor().SetSpriteLimit(options.spriteLimit);
  machine.GetVideoProcessor().SetAccessWindows(options.vramTiming);
  ApplySpeedControl();
  machine.SetFrameCallback(&EmulationSession::OnFrame, this);
  if (audioRate != 0) machine.EnableSound(1);
  return true;
}

void EmulationSession::ApplySpeedControl() {
  if (machine.SetSpeedControl(options.speedControl, options.nmiFrequency) != 0) return;
  options.speedControl = machine.GetSpeedControlMode();
  options.nmiFrequency = machine.GetNmiFrequency();
}

bool EmulationSession::SetOptions(const SessionOptions& wanted) {
  const bool speedChanged =
      wanted.speedControl != options.speedControl || wanted.nmiFrequency != options.nmiFrequency;
  options = wanted;
  machine.SetSuperGameModule(options.superGameModule);
  machine.SetRegion(options.region);
  machine.GetVideoProcessor().SetSpriteLimit(options.spriteLimit);
  machine.GetVideoProcessor().SetAccessWindows(options.vramTiming);
  if (!speedChanged) return true;
  ApplySpeedControl();
  return options.speedControl == wanted.speedControl && options.nmiFrequency == wanted.nmiFrequency;
}

BootRomResult EmulationSession::LoadBootRom(const BootRomSearch& search) {
  BootRomResult result;
  for (const std::string& place : search.places) {
    if (images == nullptr || !images->Exists(place)) continue;
    result.path = place;
    const ImageData image = images->Read(place, ConsoleMachine::kMaxBiosLength);
    if (image.problem.empty() && search.exactLength != 0 && image.length != search.exactLength) {
      result.problem = "it is " + std::to_string(image.length) + " bytes long, not the " +
                       std::to_string(search.exactLength) + " of the console's boot ROM";
      break;
    }
    if (machine.LoadBios(image) != 0) {
      result.loaded = true;
      return result;
    }
    result.problem = machine.GetLoadProblem();
    break;
  }
  if (search.builtIn == nullptr) return result;
  if (machine.LoadBiosData(search.builtIn, search.builtInLength) == 0) {
    result.problem = machine.GetLoadProblem();
    return result;
  }
  result.loaded = true;
  result.builtIn = true;
  return result;
}

bool EmulationSession::LoadCartridgeFile(const std::string& name, std::string_view board) {
  ImageData image;
  if (images != nullptr) {
    image = images->Read(name, ConsoleMachine::kMaxCartridgeLength);
  } else {
    image.problem = "no images can be read here";
  }
  if (machine.LoadCartridge(image, board) == 0) return false;
  cartridgeDigest = DigestOfCartridge(machine);
  return true;
}

bool EmulationSession::LoadCartridgeData(const uint8_t* data, uint32_t length,
                                         std::string_view board) {
  if (machine.LoadCartridgeData(data, length, board) == 0) return false;
  cartridgeDigest = DigestOfCartridge(machine);
  return true;
}

std::vector<uint8_t> EmulationSession::SaveState() const {
  std::vector<uint8_t> image(StateImageSize(machine));
  image.resize(SaveStateInto(image));
  return image;
}

size_t EmulationSession::SaveStateInto(std::span<uint8_t> out, int64_t savedAt) const {
  // The sound's place is the machine's: nothing is owed here.
  const SessionStatePart part{audioRate, 0};
  return SaveStateImage(machine, cartridgeDigest, part, savedAt, out);
}

bool EmulationSession::LoadState(const uint8_t* data, size_t size, std::string* problem) {
  // What an earlier format owed is not handed out: its sound starts afresh.
  SessionStatePart part;
  return LoadStateImage(machine, cartridgeDigest, data, size, problem, &part);
}

void EmulationSession::Reset() {
  machine.Reset();
}

uint32_t EmulationSession::Run(uint32_t cycles) {
  debugger.Resume();
  const uint32_t before = machine.GetCpu().GetCycleCounter();
  const uint32_t ran = machine.Run(cycles) - before;
  debugger.AfterRun();
  return ran;
}

StopReason EmulationSession::RunFrame() {
  // The boundary comes once the period's cycles have run; one cycle more crosses it.
  frameEnded = false;
  Run(machine.GetCyclesLeft() + 1);
  if (debugger.IsStopped()) return debugger.GetStop().reason;
  return frameEnded ? StopReason::FrameEnded : StopReason::SliceEnded;
}

void EmulationSession::SetFrameCallback(FrameCallback callback, void* context) {
  frameCallback = callback;
  frameContext = callback != nullptr ? context : nullptr;
}

void EmulationSession::SetTrapCallback(TrapCallback callback, void* context) {
  trapCallback = callback;
  trapContext = callback != nullptr ? context : nullptr;
}

int EmulationSession::OnTrap(uint32_t address, uint32_t opcode, uint32_t length, void* context) {
  auto* self = static_cast<EmulationSession*>(context);
  self->debugger.OnInvalidInstruction(static_cast<uint16_t>(address));
  if (self->trapCallback == nullptr) return 0;
  return self->trapCallback(address, opcode, length, self->trapContext);
}

void EmulationSession::OnFrame(void* context) {
  auto* self = static_cast<EmulationSession*>(context);
  ++self->frames;
  self->frameEnded = true;
  if (self->frameCallback != nullptr) self->frameCallback(self->frameContext);
}

size_t EmulationSession::TakeAudio(std::vector<int16_t>& out) {
  return machine.GetSoundMix().TakeSamples(out);
}
