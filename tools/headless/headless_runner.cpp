#include "tools/headless/headless_runner.h"

#include <unistd.h>

#include <limits.h>
#include <chrono>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "resources/string_table.h"
#include "tools/headless/headless_host.h"

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return "./";
  std::string result(path, static_cast<size_t>(length));
  const size_t slash = result.rfind('/');
  return slash == std::string::npos ? std::string("./") : result.substr(0, slash + 1);
}

std::string HeadlessReport::ToLine() const {
  char line[256];
  std::snprintf(line, sizeof(line),
                "frames %u cycles %llu host-seconds %.6f speed %.1fx invalid-instructions %u",
                frames, static_cast<unsigned long long>(cycles), hostSeconds, speed, invalidCount);
  std::string result = line;
  if (invalidCount > 0) {
    std::snprintf(line, sizeof(line), " first-invalid %04X:%02X", firstInvalidAddress,
                  firstInvalidByte);
    result += line;
  }
  return result;
}

std::string HeadlessReport::ToJson() const {
  nlohmann::json report = {
      {"frames", frames},
      {"cycles", cycles},
      {"host_seconds", hostSeconds},
      {"speed", speed},
      {"invalid_instructions", invalidCount},
      {"first_invalid", nullptr},
  };
  if (invalidCount > 0) {
    report["first_invalid"] = {{"address", firstInvalidAddress}, {"byte", firstInvalidByte}};
  }
  return report.dump();
}

HeadlessRunner::HeadlessRunner(HeadlessOptions opts)
    : options(std::move(opts)), host(std::make_unique<Host>()) {}

HeadlessRunner::~HeadlessRunner() = default;

void HeadlessRunner::OnFrame(void* context) {
  auto* self = static_cast<HeadlessRunner*>(context);
  self->report.frames++;
  for (const auto& [frame, path] : self->options.screenshotsAt) {
    if (frame == self->report.frames && !self->WriteScreenshot(path)) self->outputFailed = true;
  }
}

int HeadlessRunner::OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t,
                                         void* context) {
  auto* self = static_cast<HeadlessRunner*>(context);
  if (self->report.invalidCount++ == 0) {
    self->report.firstInvalidAddress = static_cast<uint16_t>(address);
    self->report.firstInvalidByte = static_cast<uint8_t>(opcode);
  }
  return 1;
}

int HeadlessRunner::Run() {
  if (!options.inputFile.empty()) {
    std::ifstream in(options.inputFile);
    if (!in) {
      error = "cannot read the input script " + options.inputFile;
      return kExitUsage;
    }
    script = ParseInputScript(in);
    if (!script.error.empty()) {
      error = options.inputFile + ": " + script.error;
      return kExitUsage;
    }
  }

  host->AttachTo(machine, !options.audio.empty());
  if (machine.Initialize() == 0) {
    error = "the console machine could not be initialised";
    return kExitOutput;
  }
  machine.SetSpeedControl(NmiControlType::Fixed, ConsoleMachine::kDefaultNmiFrequency);
  machine.SetFrameCallback(&HeadlessRunner::OnFrame, this);
  machine.GetCpu().SetTrapCallback(&HeadlessRunner::OnInvalidInstruction, this);

  const std::string bios =
      options.bios.empty() ? ExecutableDirectory() + "COLECO.ROM" : options.bios;
  if (machine.LoadBios(bios.c_str()) == 0) {
    error = StringTable::Get(StringTable::kMsgNoBootRom);
    return kExitBios;
  }
  if (machine.LoadCartridge(options.cartridge.c_str()) == 0) {
    error = StringTable::Format(StringTable::kMsgBadCartridge, options.cartridge);
    return kExitCartridge;
  }
  if (!options.audio.empty()) machine.EnableSound(1);

  const auto start = std::chrono::steady_clock::now();
  while (report.frames < options.frames) {
    ApplyInputEvents();
    host->PollInput(machine);
    const uint32_t before = machine.GetCpu().GetCycleCounter();
    const uint32_t after = machine.Run(kSliceCycles);
    const uint32_t ran = after - before;
    report.cycles += ran;
    host->AfterSlice(ran);
  }
  report.hostSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double emulatedSeconds =
      static_cast<double>(report.cycles) / static_cast<double>(ConsoleMachine::kCpuClock);
  report.speed = report.hostSeconds > 0 ? emulatedSeconds / report.hostSeconds : 0;

  if (!options.screenshot.empty() && !WriteScreenshot(options.screenshot)) outputFailed = true;
  if (!options.vram.empty() && !host->WriteVram(machine, options.vram)) {
    outputFailed = true;
    error = "cannot write " + options.vram;
  }
  if (!options.audio.empty() && !host->WriteAudio(options.audio)) {
    outputFailed = true;
    error = "cannot write " + options.audio;
  }
  if (outputFailed) {
    if (error.empty()) error = "cannot write a screenshot";
    return kExitOutput;
  }
  return kExitOk;
}

bool HeadlessRunner::WriteScreenshot(const std::string& path) {
  if (host->WriteScreenshot(machine, options.depth, path)) return true;
  error = "cannot write " + path;
  return false;
}

void HeadlessRunner::ApplyInputEvents() {
  while (nextEvent < script.events.size() && script.events[nextEvent].frame <= report.frames) {
    const InputEvent& event = script.events[nextEvent++];
    host->SetInput(event.controller, event.input, event.down);
  }
}
