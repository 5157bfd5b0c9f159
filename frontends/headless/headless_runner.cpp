// SPDX-License-Identifier: MIT
#include "frontends/headless/headless_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/cartridge/serial_eeprom.h"
#include "core/digest/sha256.h"
#include "frontends/headless/headless_host.h"
#include "frontends/headless/media_files.h"
#include "host/files/cartridge_archive.h"
#include "host/files/image_file.h"
#include "host/files/user_paths.h"
#include "host/state/eeprom_file.h"
#include "host/state/state_file.h"
#include "resources/string_table.h"

namespace {

// Why the machine could not use a file it refused, as a clause ("the file is empty"); empty
// when the file looks usable.
std::string FileProblem(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "the file does not exist";
    return std::string("the file cannot be examined: ") + std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return "it is a directory, not a regular file";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (info.st_size == 0) return "the file is empty";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string("the file cannot be read: ") + std::strerror(errno);
  ::close(fd);
  return {};
}

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04X", value & 0xFFFF);
  return text;
}

std::string Count(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

nlohmann::ordered_json HashOrNull(const std::string& hash) {
  return hash.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(hash);
}

}  // namespace

std::string HeadlessReport::ToLine(bool stable) const {
  std::string line = "frames " + std::to_string(frames) + " cycles " + std::to_string(cycles);
  line += " cartridge " + cartridgeBoard;
  if (cartridgeBanks > 0) line += " banks " + std::to_string(cartridgeBanks);
  line += superGameModule ? " sgm on" : " sgm off";
  if (!stable) {
    char timings[96];
    std::snprintf(timings, sizeof(timings), " host-seconds %.6f speed %.1fx", hostSeconds, speed);
    line += timings;
  }
  line += " invalid-instructions " + std::to_string(invalidCount);
  if (invalidCount > 0) {
    char first[32];
    std::snprintf(first, sizeof(first), " first-invalid %04X:%02X", firstInvalidAddress,
                  firstInvalidByte);
    line += first;
  }
  line += " os-stub-calls " + std::to_string(osStubCalls);
  if (osStubCalls > 0) line += " first-os-stub " + Hex4(firstOsStub);
  line += " vram-lost " + std::to_string(vramLost);
  if (vramLost > 0)
    line += " first-vram-lost " + Hex4(firstVramLostPc) + ":" + Hex4(firstVramLostAddress);
  if (stopReason != "frames") line += " stop " + stopReason + " " + Hex4(stopPc);
  if (!ramChecks.empty()) {
    const auto passed = std::count_if(ramChecks.begin(), ramChecks.end(),
                                      [](const RamCheck& c) { return c.actual == c.expected; });
    line += " expect-ram " + std::to_string(passed) + "/" + std::to_string(ramChecks.size());
  }
  if (stable) {
    const auto hash = [](const std::string& h) { return h.empty() ? std::string("-") : h; };
    line += " frame-sha256 " + hash(frameSha256) + " vram-sha256 " + hash(vramSha256) +
            " audio-sha256 " + hash(audioSha256);
  }
  return line;
}

std::string HeadlessReport::ToJson(bool stable) const {
  nlohmann::ordered_json report = {
      {"frames", frames},
      {"cycles", cycles},
      {"cartridge_type", cartridgeBoard},
      {"cartridge_banks", nullptr},
      {"super_game_module", superGameModule},
  };
  if (cartridgeBanks > 0) report["cartridge_banks"] = cartridgeBanks;
  if (!stable) {
    report["host_seconds"] = hostSeconds;
    report["speed"] = speed;
  }
  report["invalid_instructions"] = invalidCount;
  report["first_invalid"] = nullptr;
  if (invalidCount > 0) {
    report["first_invalid"] = {{"address", firstInvalidAddress}, {"byte", firstInvalidByte}};
  }
  report["os_stub_calls"] = osStubCalls;
  report["first_os_stub"] = nullptr;
  if (osStubCalls > 0) report["first_os_stub"] = {{"address", firstOsStub}};
  report["vram_lost"] = vramLost;
  report["first_vram_lost"] = nullptr;
  if (vramLost > 0) {
    report["first_vram_lost"] = {{"pc", firstVramLostPc}, {"address", firstVramLostAddress}};
  }
  report["frame_sha256"] = HashOrNull(frameSha256);
  report["audio_sha256"] = HashOrNull(audioSha256);
  report["vram_sha256"] = HashOrNull(vramSha256);
  nlohmann::ordered_json stop = {{"reason", stopReason}};
  if (stopReason != "frames") {
    stop["pc"] = stopPc;
    stop["instruction"] = stopInstruction;
    stop["symbol"] =
        stopSymbol.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(stopSymbol);
    stop["cycle"] = stopCycle;
  }
  report["stop"] = stop;
  if (!ramChecks.empty()) {
    nlohmann::ordered_json checks = nlohmann::ordered_json::array();
    for (const RamCheck& check : ramChecks) {
      checks.push_back({{"address", check.address},
                        {"expected", check.expected},
                        {"actual", check.actual},
                        {"ok", check.actual == check.expected}});
    }
    report["expect_ram"] = checks;
  }
  return report.dump();
}

HeadlessRunner::HeadlessRunner(HeadlessOptions opts)
    : options(std::move(opts)), host(std::make_unique<Host>()) {}

HeadlessRunner::~HeadlessRunner() = default;

std::string HeadlessRunner::Error() const {
  std::string text;
  for (const std::string& message : errors) {
    if (!text.empty()) text += '\n';
    text += message;
  }
  return text;
}

int HeadlessRunner::Fail(int status, std::string message) {
  errors.push_back(std::move(message));
  return status;
}

void HeadlessRunner::OnFrame(void* context) {
  auto* self = static_cast<HeadlessRunner*>(context);
  const uint32_t frame = ++self->report.frames;
  self->machine.GetVideoProcessor().SetFrameDrawing(self->WantsPicture(frame + 1));
  for (const auto& [at, path] : self->options.screenshotsAt) {
    if (at != frame) continue;
    const RgbFrame picture = CaptureFrame(self->machine.GetVideoProcessor(), self->options.depth);
    if (picture.width == 0 || !WritePngRgb(path, picture.width, picture.height, picture.rgb)) {
      self->outputFailed = true;
      self->errors.push_back("cannot write " + path);
    }
  }
  for (Expected& expected : self->expected) {
    if (expected.frame == frame) self->Compare(expected);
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

void HeadlessRunner::Compare(Expected& expected) {
  const RgbFrame actual = CaptureFrame(machine.GetVideoProcessor(), options.depth);
  const RgbFrame& golden = expected.picture;
  const std::string actualPath = expected.path + ".actual.png";
  const size_t pixels = static_cast<size_t>(actual.width) * static_cast<size_t>(actual.height);
  std::string what;
  if (actual.width != golden.width || actual.height != golden.height) {
    what = expected.path + " is " + std::to_string(golden.width) + "x" +
           std::to_string(golden.height) + ", frame " + std::to_string(expected.frame) + " is " +
           std::to_string(actual.width) + "x" + std::to_string(actual.height) + ": " +
           std::to_string(pixels) + " pixels differ";
  } else {
    size_t differing = 0;
    for (size_t i = 0; i < pixels; ++i) {
      if (!std::equal(actual.rgb.begin() + 3 * i, actual.rgb.begin() + 3 * i + 3,
                      golden.rgb.begin() + 3 * i)) {
        ++differing;
      }
    }
    if (differing == 0) {
      // A picture left by an earlier mismatch would no longer tell the truth.
      std::error_code ignored;
      std::filesystem::remove(actualPath, ignored);
      return;
    }
    what = "frame " + std::to_string(expected.frame) + " differs from " + expected.path + " in " +
           std::to_string(differing) + " of " + std::to_string(pixels) + " pixels";
  }
  mismatch = true;
  if (actual.width > 0 && WritePngRgb(actualPath, actual.width, actual.height, actual.rgb)) {
    errors.push_back(what + "; the actual frame is in " + actualPath);
  } else {
    errors.push_back(what);
    errors.push_back("cannot write " + actualPath);
    outputFailed = true;
  }
}

bool HeadlessRunner::CheckOptions() {
  if (!options.board.empty()) {
    std::string names;
    bool known = false;
    for (const CartridgeBoardKind& kind : CartridgeBoardKinds()) {
      known = known || options.board == kind.name;
      names += std::string(names.empty() ? "" : ", ") + kind.name;
    }
    if (!known) {
      errors.push_back("--board " + options.board + ": no such board (" + names + ")");
      return false;
    }
  }
  if (options.nmiFrequency == 0 || options.nmiFrequency > kMaxNmiFrequency) {
    errors.push_back("--nmi-frequency must be 1 to " + std::to_string(kMaxNmiFrequency) + ", not " +
                     std::to_string(options.nmiFrequency));
    return false;
  }
  const auto checkFrames = [this](const char* option, const auto& list) {
    for (const auto& [frame, path] : list) {
      const std::string entry =
          std::string(option) + " " + std::to_string(frame) + ":" + path + ": ";
      if (frame == 0) {
        errors.push_back(entry + "frames count from 1; frame 0 is never completed");
        return false;
      }
      if (frame > options.frames) {
        errors.push_back(entry + "frame " + std::to_string(frame) + " is past --frames " +
                         std::to_string(options.frames));
        return false;
      }
    }
    return true;
  };
  return checkFrames("--screenshot-at", options.screenshotsAt) &&
         checkFrames("--expect-screenshot", options.expectedScreenshots) &&
         checkFrames("--save-state", options.saveStates);
}

bool HeadlessRunner::ReadInputScript() {
  if (options.inputFile.empty()) return true;
  const bool fromStdin = options.inputFile == "-";
  const std::string name = fromStdin ? std::string("standard input") : options.inputFile;
  // As the images are read: a regular file of a bounded size (no pipe or device waited on
  // or read for ever), or standard input up to the same size.
  std::string text;
  std::string problem;
  if (fromStdin) {
    char chunk[65536];
    while (text.size() <= kMaxScriptBytes && std::cin.read(chunk, sizeof chunk).gcount() > 0) {
      text.append(chunk, static_cast<size_t>(std::cin.gcount()));
    }
    if (text.size() > kMaxScriptBytes) {
      problem =
          "it holds more than the " + std::to_string(kMaxScriptBytes) + " bytes a script can have";
    } else if (std::cin.bad()) {
      problem = "it cannot be read";
    }
  } else {
    const ImageData file = ReadTextFile(options.inputFile, kMaxScriptBytes);
    problem = file.problem;
    if (file.data) text.assign(reinterpret_cast<const char*>(file.data.get()), file.length);
  }
  if (!problem.empty()) {
    errors.push_back("cannot read the input script " + name + ": " + problem);
    return false;
  }
  script = ParseInputScript(text);
  if (!script.error.empty()) {
    errors.push_back(name + ": " + script.error);
    return false;
  }
  // An event at frame F is applied once F periods are complete, so from --frames on never.
  size_t late = 0;
  int firstLine = 0;
  for (const InputEvent& event : script.events) {
    if (event.frame < options.frames) continue;
    if (late++ == 0 || event.line < firstLine) firstLine = event.line;
  }
  if (late > 0) {
    warnings.push_back(name + ": " + std::to_string(late) + " input event" +
                       (late == 1 ? " is" : "s are") + " at frame " +
                       std::to_string(options.frames) + " (--frames) or later and never " +
                       "applied; the first is on line " + std::to_string(firstLine));
  }
  return true;
}

bool HeadlessRunner::LoadImages() {
  for (const auto& [frame, path] : options.expectedScreenshots) {
    Expected entry;
    entry.frame = frame;
    entry.path = path;
    std::string why;
    // Only a picture the frame's size is decoded: any other is a mismatch of sizes.
    PngPicture golden;
    if (!ReadPng(path, uint64_t{kFrameWidth} * kFrameHeight, golden, why)) {
      errors.push_back("--expect-screenshot " + std::to_string(frame) + ":" + path +
                       ": cannot read " + path + ": " + why);
      return false;
    }
    entry.picture.width = golden.width;
    entry.picture.height = golden.height;
    entry.picture.rgb = std::move(golden.rgb);
    expected.push_back(std::move(entry));
  }
  return true;
}

void HeadlessRunner::WriteOutputs() {
  const RgbFrame last = CaptureFrame(machine.GetVideoProcessor(), options.depth);
  if (last.width > 0) report.frameSha256 = HexOf(Sha256Of(last.rgb.data(), last.rgb.size()));
  const auto& vram = machine.GetVideoProcessor().GetVram();
  report.vramSha256 = HexOf(Sha256Of(vram.data(), vram.size()));
  if (session.GetAudioRate() != 0) {
    // The bytes of the WAV file's data chunk: 16-bit little-endian samples.
    std::vector<uint8_t> bytes;
    bytes.reserve(host->samples.size() * 2);
    for (const int16_t sample : host->samples) {
      const auto value = static_cast<uint16_t>(sample);
      bytes.push_back(static_cast<uint8_t>(value));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    report.audioSha256 = HexOf(Sha256Of(bytes.data(), bytes.size()));
  }

  const auto written = [this](bool ok, const std::string& path) {
    if (ok) return;
    outputFailed = true;
    errors.push_back("cannot write " + path);
  };
  if (!options.screenshot.empty()) {
    written(last.width > 0 && WritePngRgb(options.screenshot, last.width, last.height, last.rgb),
            options.screenshot);
  }
  if (!options.vram.empty()) written(host->WriteVram(machine, options.vram), options.vram);
  if (!options.ram.empty()) written(host->WriteRam(machine, options.ram), options.ram);
  if (!options.audio.empty()) written(host->WriteAudio(options.audio), options.audio);
  StoreEeprom();
  if (!options.vgm.empty()) {
    music.Stop();
    std::string problem;
    if (!music.Save(options.vgm, &problem)) {
      outputFailed = true;
      errors.push_back("cannot write " + options.vgm + ": " + problem);
    }
  }
}

// COLECO.ROM from the user's data directory or beside the program, or the --bios file.
int HeadlessRunner::LoadBootRom() {
  BootRomSearch search;
  search.places = options.bios.empty() ? BootRomCandidates(ExecutableDirectory())
                                       : std::vector<std::string>{options.bios};
  const BootRomResult result = session.LoadBootRom(search);
  if (result.loaded) return kExitOk;
  if (!options.bios.empty()) {
    // A file that is not there says so as a read says it.
    const std::string problem =
        result.path.empty() ? images.Read(options.bios, ConsoleMachine::kMaxBiosLength).problem
                            : result.problem;
    return Fail(kExitBios, "Unable to open the boot ROM image " + options.bios + ": " + problem);
  }
  // When none of the places holds one, each place is named.
  std::string where = result.path + ": " + result.problem;
  if (result.path.empty()) {
    where.clear();
    for (const std::string& candidate : search.places) {
      where += (where.empty() ? "" : "\n") + candidate + ": " + FileProblem(candidate);
    }
  }
  return Fail(kExitBios, StringTable::Get(StringTable::kMsgNoBootRom) + "\n" + where);
}

int HeadlessRunner::Run() {
  if (!CheckOptions() || !ReadInputScript() || !LoadImages()) return kExitUsage;

  if (!options.audio.empty() || options.hashAudio)
    session.UseEmulatedTimeAudio(static_cast<int>(kAudioRate));
  SessionOptions machineOptions;
  machineOptions.superGameModule = options.superGameModule;
  machineOptions.spriteLimit = options.spriteLimit;
  machineOptions.nmiFrequency = options.nmiFrequency;
  machineOptions.region = options.region;
  machineOptions.vramTiming = options.vramTiming;
  if (!session.Initialize(machineOptions) || !host->ListenForOsStubs(machine)) {
    return Fail(kExitMachine, "the console machine could not be initialised");
  }
  session.SetFrameCallback(&HeadlessRunner::OnFrame, this);
  session.SetTrapCallback(&HeadlessRunner::OnInvalidInstruction, this);

  if (const int status = LoadBootRom(); status != kExitOk) return status;
  // A zip archive's image, or the file itself.
  const ImageData cartridge =
      ReadCartridgeImage(options.cartridge, options.entry, ConsoleMachine::kMaxCartridgeLength);
  if (!cartridge.data ||
      !session.LoadCartridgeData(cartridge.data.get(), cartridge.length, options.board)) {
    std::string problem =
        ProblemSentence(cartridge.data ? session.GetLoadProblem() : cartridge.problem);
    if (!cartridge.data && options.entry.empty() && IsZipArchivePath(options.cartridge) &&
        ListArchiveImages(options.cartridge).names.size() > 1) {
      problem += " Name one with --entry.";
    }
    return Fail(
        kExitCartridge,
        StringTable::Format(StringTable::kMsgBadCartridge, options.cartridge) + " " + problem);
  }
  // Plugged before a state loads, which keeps each port's part for the type plugged.
  host->input.controllerTypes = options.controllers;
  host->input.PlugControllers(machine.GetControllers());
  if (!LoadEeprom()) return kExitEeprom;
  if (!LoadStartState()) return kExitState;
  if (!PrepareDebugging()) return kExitUsage;
  if (!options.vgm.empty()) music.Start(machine);
  report.cartridgeBoard = machine.GetCartridgeBoardName();
  report.cartridgeBanks = machine.GetCartridgeBanks();
  report.superGameModule = machine.IsSuperGameModulePresent();

  // The pictures are drawn at the screenshots' depth from the first wanted frame on.
  VideoProcessor& video = machine.GetVideoProcessor();
  PrepareCapture(video, options.depth);
  video.SetFrameDrawing(WantsPicture(report.frames + 1));
  // No slice may cross two period boundaries, or a run could overshoot its last frame.
  const uint32_t slice = std::min(kSliceCycles, machine.GetCpuClock() / options.nmiFrequency);
  const auto start = std::chrono::steady_clock::now();
  while (report.frames < options.frames) {
    ApplyInputEvents();
    host->PollInput(machine);
    report.cycles += session.Run(slice);
    session.TakeAudio(host->samples);
    SaveDueStates();
    if (session.Debugger().IsStopped()) {
      NoteStop();
      break;
    }
  }
  if (trace && !trace->Close()) {
    outputFailed = true;
    errors.push_back("cannot write the trace " + options.trace);
  }
  session.Debugger().SetTracer(nullptr);
  CheckRam();
  report.hostSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double emulatedSeconds =
      static_cast<double>(report.cycles) / static_cast<double>(machine.GetCpuClock());
  report.speed = report.hostSeconds > 0 ? emulatedSeconds / report.hostSeconds : 0;
  report.osStubCalls = host->osStubs.calls;
  report.firstOsStub = host->osStubs.first;
  const VideoProcessor::LostAccesses& lost = video.GetLostAccesses();
  report.vramLost = lost.count;
  report.firstVramLostPc = lost.firstPc;
  report.firstVramLostAddress = lost.firstAddress;

  WriteOutputs();

  int status = kExitOk;
  const auto failed = [&status](int code) {
    if (status == kExitOk) status = code;
  };
  if (outputFailed) failed(kExitOutput);
  if (options.failOnInvalid && report.invalidCount > 0) {
    failed(kExitInvalid);
    errors.push_back(Count(report.invalidCount, "invalid instruction", "invalid instructions") +
                     " executed, the first at " + Hex4(report.firstInvalidAddress) +
                     " (--fail-on invalid)");
  }
  if (options.failOnOsStub && report.osStubCalls > 0) {
    failed(kExitOsStub);
    errors.push_back(Count(report.osStubCalls, "call", "calls") +
                     " into boot ROM entries not provided, the first to " +
                     Hex4(report.firstOsStub) + " (--fail-on os-stub)");
  }
  if (mismatch) failed(kExitMismatch);
  if (options.failOnVramTiming && report.vramLost > 0) {
    failed(kExitVramTiming);
    errors.push_back(Count(report.vramLost, "VRAM access", "VRAM accesses") +
                     " lost to the video chip's timing, the first by the instruction at " +
                     Hex4(report.firstVramLostPc) + " to VRAM address " +
                     Hex4(report.firstVramLostAddress) + " (--fail-on vram-timing)");
  }
  if (stoppedAtBreak && session.Debugger().GetStop().reason != StopReason::Breakpoint) {
    failed(kExitBreak);
    errors.push_back("stopped: " + session.Debugger().DescribeStop());
  } else if (stoppedAtBreak) {
    failed(kExitBreak);
    errors.push_back("stopped at the --break address " + Hex4(report.stopPc) +
                     (report.stopSymbol.empty() ? "" : " (" + report.stopSymbol + ")") + " after " +
                     Count(report.frames, "frame", "frames") + ": " + report.stopInstruction);
  }
  if (!options.until.empty() && !stoppedAtUntil) {
    failed(kExitUntil);
    errors.push_back("the --until address " + options.until + " was never reached in " +
                     Count(report.frames, "frame", "frames"));
  }
  for (const RamCheck& check : report.ramChecks) {
    if (check.actual == check.expected) continue;
    failed(kExitRam);
    char text[96];
    std::snprintf(text, sizeof text, "--expect-ram: %04X holds %02X, not %02X", check.address,
                  check.actual, check.expected);
    errors.push_back(text);
  }
  return status;
}

bool HeadlessRunner::WantsPicture(uint32_t frame) const {
  if (frame == options.frames) return true;  // the report's and --screenshot's
  for (const auto& [at, path] : options.screenshotsAt) {
    if (at == frame) return true;
  }
  for (const Expected& entry : expected) {
    if (entry.frame == frame) return true;
  }
  return false;
}

bool HeadlessRunner::LoadEeprom() {
  if (options.eeprom.empty()) return true;
  CartridgeBoard& board = *machine.GetCartridgeBoard();
  if (board.GetEeprom() == nullptr) {
    errors.push_back("--eeprom " + options.eeprom + ": the cartridge's board (" + board.GetName() +
                     ") has no EEPROM");
    return false;
  }
  std::string problem;
  if (LoadEepromFile(board, options.eeprom, &problem) != EepromFileLoad::Refused) return true;
  errors.push_back("--eeprom " + options.eeprom +
                   ": it cannot be the cartridge's EEPROM: " + problem);
  return false;
}

void HeadlessRunner::StoreEeprom() {
  const CartridgeBoard* board = machine.GetCartridgeBoard();
  const SerialEeprom* eeprom = board != nullptr ? board->GetEeprom() : nullptr;
  if (options.eeprom.empty() || eeprom == nullptr) return;
  std::string problem;
  if (!StoreEepromFile(*eeprom, options.eeprom, &problem)) {
    outputFailed = true;
    errors.push_back("cannot write the EEPROM " + options.eeprom + ": " + problem);
  }
}

bool HeadlessRunner::LoadStartState() {
  pendingSaves = options.saveStates;
  std::stable_sort(pendingSaves.begin(), pendingSaves.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (options.loadState.empty()) return true;
  // Through the session, whose sound clock comes with the state.
  const ImageData file = ReadImageFile(options.loadState, kMaxStateImageSize);
  std::string problem = file.problem;
  if (file.data && session.LoadState(file.data.get(), file.length, &problem)) return true;
  errors.push_back("cannot start from the save state " + options.loadState + ": " + problem);
  return false;
}

// Between slices, where a state is whole: the slice that completed frame N has ended.
void HeadlessRunner::SaveDueStates() {
  while (!pendingSaves.empty() && pendingSaves.back().first <= report.frames) {
    const std::string path = pendingSaves.back().second;
    pendingSaves.pop_back();
    std::string problem;
    const std::vector<uint8_t> image = session.SaveState();
    if (!WriteFileAtomically(path, image.data(), image.size(), &problem)) {
      outputFailed = true;
      errors.push_back("cannot write the save state " + path + ": " + problem);
    }
  }
}

void HeadlessRunner::ApplyInputEvents() {
  while (nextEvent < script.events.size() && script.events[nextEvent].frame <= report.frames) {
    const InputEvent& event = script.events[nextEvent++];
    switch (event.kind) {
      case EventKind::Button: host->SetInput(event.controller, event.input, event.down); break;
      case EventKind::Spin: host->Turn(event.controller, event.pulses[0]); break;
      case EventKind::Roll:
        // The trackball is one: its X turns port 1's spinner, its Y port 2's.
        host->Turn(0, event.pulses[0]);
        host->Turn(1, event.pulses[1]);
        break;
    }
  }
}

bool HeadlessRunner::ResolveAddress(const char* option, const std::string& text, uint16_t* address,
                                    int32_t* bank) {
  std::string where = text;
  *bank = -1;
  const size_t at = text.rfind('@');
  if (at != std::string::npos) {
    where = text.substr(0, at);
    const std::string number = text.substr(at + 1);
    if (number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      errors.push_back(std::string(option) + " " + text + ": the bank after @ is not a number");
      return false;
    }
    *bank = std::stoi(number);
  }
  const std::optional<uint16_t> resolved = symbols.ResolveAddress(where);
  if (!resolved) {
    errors.push_back(std::string(option) + " " + text +
                     ": not an address ($hex, 0xhex or a name from --symbols)");
    return false;
  }
  *address = *resolved;
  return true;
}

bool HeadlessRunner::PrepareDebugging() {
  for (const std::string& path : options.symbolFiles) {
    const ImageData file = ReadTextFile(path, kMaxSymbolFileBytes);
    if (!file.data) {
      errors.push_back("cannot read the symbol file " + path + ": " + file.problem);
      return false;
    }
    const SymbolFile parsed = ParseSymbolFile(
        std::string_view(reinterpret_cast<const char*>(file.data.get()), file.length));
    if (!parsed.problem.empty()) {
      errors.push_back("the symbol file " + path + " cannot be used: " + parsed.problem);
      return false;
    }
    for (const Symbol& symbol : parsed.symbols.All()) symbols.Add(symbol.address, symbol.name);
  }
  MachineDebugger& debugger = session.Debugger();
  uint16_t address = 0;
  int32_t bank = -1;
  for (const std::string& text : options.breaks) {
    if (!ResolveAddress("--break", text, &address, &bank)) return false;
    debugger.Add({BreakpointKind::Instruction, address, address, bank});
  }
  if (!options.until.empty()) {
    if (!ResolveAddress("--until", options.until, &address, &bank)) return false;
    untilId = debugger.Add({BreakpointKind::Instruction, address, address, bank});
  }
  for (const std::string& entry : options.expectedRam) {
    const size_t equals = entry.rfind('=');
    const std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
    const std::optional<uint16_t> byte = SymbolTable().ResolveAddress(value);
    int32_t ignored = -1;
    if (equals == std::string::npos || !byte || *byte > 0xFF ||
        value.find_first_of("+-") != std::string::npos) {
      errors.push_back("--expect-ram " + entry + ": expected ADDRESS=BYTE (BYTE $hex or 0xhex)");
      return false;
    }
    if (!ResolveAddress("--expect-ram", entry.substr(0, equals), &address, &ignored)) return false;
    ramExpectations.push_back({address, static_cast<uint8_t>(*byte)});
  }
  if (!options.trace.empty()) {
    trace = std::make_unique<TraceWriter>(machine, symbols.Empty() ? nullptr : &symbols);
    std::string problem;
    if (!trace->Open(options.trace, &problem)) {
      errors.push_back("cannot write the trace " + options.trace + ": " + problem);
      trace.reset();
      outputFailed = true;
    } else {
      debugger.SetTracer(trace.get());
    }
  }
  return true;
}

void HeadlessRunner::NoteStop() {
  const MachineDebugger& debugger = session.Debugger();
  const DebugStop& stop = debugger.GetStop();
  const bool until = untilId != 0 && stop.breakpointId == untilId;
  stoppedAtUntil = until;
  stoppedAtBreak = !until;
  report.stopReason = until ? "until" : "break";
  report.stopPc = stop.pc;
  const SymbolTable* names = symbols.Empty() ? nullptr : &symbols;
  report.stopInstruction = debugger.DisassembleAt(stop.pc, names).text;
  if (const std::string* name = symbols.NameAt(stop.pc)) report.stopSymbol = *name;
  report.stopCycle = report.cycles;
}

// As the CPU sees memory, without a board's side effects.
void HeadlessRunner::CheckRam() {
  for (const RamExpectation& expectation : ramExpectations) {
    report.ramChecks.push_back(
        {expectation.address, expectation.value, machine.GetMemoryMap().Peek(expectation.address)});
  }
}
