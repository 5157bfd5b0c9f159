#include "core/session/emulation_session.h"

EmulationSession::EmulationSession(ImageSource* images, TimerServices* timers)
    : images(images), machine(timers) {
  machine.GetCpu().SetTrapCallback(&EmulationSession::OnTrap, this);
}

EmulationSession::~EmulationSession() {
  machine.SetFrameCallback(nullptr, nullptr);
}

void EmulationSession::UseAudioOutput(AudioOutput* output) {
  mixer.reset();
  machine.GetSoundGenerator().SetAudioOutput(output);
}

void EmulationSession::UseEmulatedTimeAudio(int sampleRate) {
  mixer = std::make_unique<Mixer>(sampleRate);
  machine.GetSoundGenerator().SetAudioOutput(mixer.get());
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
  if (mixer) machine.EnableSound(1);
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
    if (machine.LoadBios(images->Read(place, ConsoleMachine::kMaxBiosLength)) != 0) {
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

bool EmulationSession::LoadCartridgeFile(const std::string& name) {
  ImageData image;
  if (images != nullptr) {
    image = images->Read(name, ConsoleMachine::kMaxCartridgeLength);
  } else {
    image.problem = "no images can be read here";
  }
  if (machine.LoadCartridge(image) == 0) return false;
  cartridgeDigest = DigestOfCartridge(machine);
  return true;
}

bool EmulationSession::LoadCartridgeData(const uint8_t* data, uint32_t length) {
  if (machine.LoadCartridgeData(data, length) == 0) return false;
  cartridgeDigest = DigestOfCartridge(machine);
  return true;
}

std::vector<uint8_t> EmulationSession::SaveState() const {
  const SessionStatePart part{static_cast<uint32_t>(GetAudioRate()), audioPending};
  return SaveStateImage(machine, cartridgeDigest, part, StateTimeNow());
}

bool EmulationSession::LoadState(const uint8_t* data, size_t size, std::string* problem) {
  SessionStatePart part;
  if (!LoadStateImage(machine, cartridgeDigest, data, size, problem, &part)) return false;
  const bool sameRate = part.audioRate != 0 && part.audioRate == uint32_t(GetAudioRate());
  audioPending = sameRate ? part.audioPending : 0;
  return true;
}

void EmulationSession::Reset() {
  machine.Reset();
}

uint32_t EmulationSession::Run(uint32_t cycles) {
  debugger.Resume();
  const uint32_t before = machine.GetCpu().GetCycleCounter();
  const uint32_t ran = machine.Run(cycles) - before;
  debugger.AfterRun();
  if (mixer) audioPending += uint64_t{ran} * static_cast<uint64_t>(mixer->GetSampleRate());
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
  if (!mixer) return 0;
  const uint64_t due = audioPending / machine.GetCpuClock();
  if (due == 0) return 0;
  audioPending -= due * machine.GetCpuClock();
  const size_t count = static_cast<size_t>(due);
  const size_t at = out.size();
  out.resize(at + count);
  mixer->Render(out.data() + at, count);
  return count;
}
