// SPDX-License-Identifier: MIT
#include "frontends/libretro/retro_core.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "core/cartridge/serial_eeprom.h"
#include "core/video/video_display.h"
#include "frontends/libretro/open_boot_rom.h"
#include "frontends/libretro/palettes.h"
#include "host/files/image_file.h"
#include "resources/string_table.h"

namespace {

constexpr uint32_t kPictureWidth = kFrameWidth - 2 * kFrameBorder;
constexpr uint32_t kPictureHeight = kFrameHeight - 2 * kFrameBorder;
// At 8 bits per pixel each colour index (and 16, colour 0 on a backdrop of 0) is drawn as
// its own number, which Present looks up in the chosen palette.
constexpr int kColorMapEntries = kPaletteIndices;

std::string BaseName(const char* path) {
  if (path == nullptr || *path == '\0') return "The cartridge";
  const std::string text(path);
  const size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

void FrontEnd::Log(retro_log_level level, const std::string& text) const {
  if (log != nullptr) {
    log(level, "%s\n", text.c_str());
  } else {
    std::fprintf(stderr, "[ZantorWin] %s\n", text.c_str());
  }
}

RetroCore::RetroCore(const FrontEnd& frontEnd)
    : frontEnd(frontEnd),
      indices(size_t{kFrameWidth} * kFrameHeight),
      pixels(size_t{kFrameWidth} * kFrameHeight) {
  session.UseEmulatedTimeAudio(static_cast<int>(kAudioRate));
}

bool RetroCore::Load(const retro_game_info& game) {
  if (!session.Initialize()) {
    frontEnd.Log(RETRO_LOG_ERROR, "The console machine could not be initialised.");
    return false;
  }
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (frontEnd.environment == nullptr ||
      !frontEnd.environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    frontEnd.Log(RETRO_LOG_ERROR, "The front end does not take XRGB8888 pictures.");
    return false;
  }
  session.SetFrameCallback(&RetroCore::OnFrame, this);
  session.SetTrapCallback(&RetroCore::OnInvalidInstruction, this);

  LoadBootRom();
  const bool loaded = game.data != nullptr
                          ? session.LoadCartridgeData(
                                static_cast<const uint8_t*>(game.data),
                                static_cast<uint32_t>(std::min<size_t>(game.size, UINT32_MAX)))
                          : session.LoadCartridgeFile(game.path != nullptr ? game.path : "");
  if (!loaded) {
    frontEnd.Log(RETRO_LOG_ERROR,
                 StringTable::Format(StringTable::kMsgBadCartridge, BaseName(game.path)) + " " +
                     ProblemSentence(session.GetLoadProblem()));
    return false;
  }

  ApplyOptions(ReadCoreOptions(frontEnd.environment), true);
  // The module option takes effect at a reset.
  session.Reset();
  stateSize = session.GetStateSizeBound();
  DescribeMemory();
  bool achievements = true;
  frontEnd.environment(RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS, &achievements);
  // Null asks whether the front end answers RETRO_DEVICE_ID_JOYPAD_MASK.
  bitmasks = frontEnd.environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
  return true;
}

// Every RAM for achievements and cheats, where rcheevos' ColecoVision map looks for it: the
// console's 1 KB at 0x6000 (answering all of 0x6000-0x7FFF: bits 10-12 are not decoded),
// and the module's RAM, which covers the boot ROM and the console's RAM when switched in, at
// addresses of their own past the CPU's 64 KB: its lower 8 KB at 0x10000, its upper 24 KB at
// 0x12000 (in two pieces: a front end computes a descriptor's decoding from a power of two).
void RetroCore::DescribeMemory() {
  ConsoleMemory& memory = machine.GetMemoryMap();
  const auto ram = [](uint8_t* ptr, size_t start, size_t len, size_t select) {
    retro_memory_descriptor descriptor{};
    descriptor.flags = RETRO_MEMDESC_SYSTEM_RAM;
    descriptor.ptr = ptr;
    descriptor.start = start;
    descriptor.len = len;
    descriptor.select = select;
    return descriptor;
  };
  retro_memory_descriptor descriptors[] = {
      ram(memory.GetRam(), 0x6000, ConsoleMemory::kRamSize, 0x1E000),
      ram(memory.GetModuleLowerRam(), 0x10000, ConsoleMemory::kModuleLowerSize, 0x1E000),
      ram(memory.GetModuleUpperRam(), 0x12000, 0x2000, 0x1E000),
      ram(memory.GetModuleUpperRam() + 0x2000, 0x14000, 0x4000, 0x1C000),
  };
  descriptors[0].disconnect = 0x1C00;
  retro_memory_map map{descriptors, static_cast<unsigned>(std::size(descriptors))};
  frontEnd.environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map);
}

// The user's boot ROM when the system directory has one, else the open one. A user's file
// that cannot be used is reported, and the open one runs instead of none.
void RetroCore::LoadBootRom() {
  BootRomSearch search;
  const char* directory = nullptr;
  if (frontEnd.environment(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &directory) &&
      directory != nullptr && *directory != '\0') {
    for (const char* name : {"COLECO.ROM", "coleco.rom"}) {
      search.places.push_back(std::string(directory) + "/" + name);
    }
  }
  // A shorter file would run padded with 0xFF: the console's ROM is 8 KB.
  search.exactLength = ConsoleMachine::kMaxBiosLength;
  search.builtIn = kOpenBootRom;
  search.builtInLength = kOpenBootRomLength;
  const BootRomResult result = session.LoadBootRom(search);
  if (!result.builtIn) {
    frontEnd.Log(RETRO_LOG_INFO, "Boot ROM: " + result.path);
    return;
  }
  if (!result.path.empty()) {
    frontEnd.Log(RETRO_LOG_WARN, "The boot ROM " + result.path + " cannot be used: " +
                                     result.problem + "; the built-in open boot ROM runs instead.");
  }
  frontEnd.Log(RETRO_LOG_INFO, "Boot ROM: the built-in open boot ROM");
}

void RetroCore::ApplyOptions(const CoreOptions& wanted, bool atLoad) {
  const bool geometryChanged = wanted.border != options.border;
  const bool padChanged =
      wanted.padKeys != options.padKeys || wanted.stickKeys != options.stickKeys;
  options = wanted;
  SessionOptions machineOptions = session.GetOptions();
  machineOptions.spriteLimit = options.spriteLimit;
  machineOptions.superGameModule = options.superGameModule;
  machineOptions.region = options.region;
  machineOptions.vramTiming = options.vramTiming;
  // The NMI period is the console's own frame, whichever console.
  machineOptions.nmiFrequency = options.region == VideoStandard::Pal
                                    ? ConsoleMachine::kPalNmiFrequency
                                    : ConsoleMachine::kDefaultNmiFrequency;
  session.SetOptions(machineOptions);
  if (atLoad || padChanged) {
    frontEnd.environment(
        RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
        const_cast<retro_input_descriptor*>(InputDescriptors(options, controllerTypes)));
  }
  if (!atLoad && geometryChanged) {
    retro_system_av_info info{};
    FillAvInfo(options, info);
    frontEnd.environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &info.geometry);
  }
}

void RetroCore::FillAvInfo(const CoreOptions& options, retro_system_av_info& info) {
  const unsigned width = options.border ? kFrameWidth : kPictureWidth;
  const unsigned height = options.border ? kFrameHeight : kPictureHeight;
  info.geometry.base_width = width;
  info.geometry.base_height = height;
  info.geometry.max_width = kFrameWidth;
  info.geometry.max_height = kFrameHeight;
  // Square pixels, as the desktop program shows them.
  info.geometry.aspect_ratio = static_cast<float>(width) / static_cast<float>(height);
  // What the machine runs: the console's frames (59,736 cycles at 3,579,545 Hz, or the PAL
  // console's 71,364 at 3,546,895 Hz).
  const RasterTiming& timing = TimingOf(options.region);
  info.timing.fps = static_cast<double>(timing.cpuClock) / timing.FrameCycles();
  info.timing.sample_rate = kAudioRate;
}

void RetroCore::Run() {
  bool updated = false;
  if (frontEnd.environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) {
    ApplyOptions(ReadCoreOptions(frontEnd.environment), false);
  }
  if (frontEnd.inputPoll != nullptr) frontEnd.inputPoll();
  PollControllers(frontEnd.inputState, bitmasks, options, machine.GetControllers(), spinners);
  cheats.Apply(machine.GetCpu());

  session.RunFrame();
  SendAudio();
  Present();
}

void RetroCore::Reset() {
  session.Reset();
}

void RetroCore::OnFrame(void* context) {
  auto* self = static_cast<RetroCore*>(context);
  VideoDisplay& display = self->machine.GetVideoProcessor();
  for (int i = 0; i < kColorMapEntries; ++i) {
    display.SetColorMapEntry(static_cast<int8_t>(i), static_cast<uint8_t>(i));
  }
  // The border is drawn only while the display is blanked: a fresh frame each time, so
  // the picture depends on the machine alone.
  std::fill(self->indices.begin(), self->indices.end(), uint8_t{0});
  display.Render(self->indices.data(), 8, static_cast<int32_t>(kFrameWidth), nullptr);
}

// The first one is logged, for a bug report; the CPU goes on past each.
int RetroCore::OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t, void* context) {
  auto* self = static_cast<RetroCore*>(context);
  if (self->invalidReported) return 1;
  self->invalidReported = true;
  char text[96];
  std::snprintf(text, sizeof(text), "The program executed an invalid instruction at %04X (%02X).",
                address & 0xFFFF, opcode & 0xFF);
  self->frontEnd.Log(RETRO_LOG_WARN, text);
  return 1;
}

void RetroCore::Present() {
  const IndexPalette& palette = GetPalette(options.palette, machine.GetRegion());
  const uint32_t inset = options.border ? 0 : kFrameBorder;
  const uint32_t width = kFrameWidth - 2 * inset;
  const uint32_t height = kFrameHeight - 2 * inset;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = indices.data() + size_t{y + inset} * kFrameWidth + inset;
    uint32_t* to = pixels.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t index = from[x];
      to[x] = palette[index < kPaletteIndices ? index : 0];
    }
  }
  if (frontEnd.videoRefresh != nullptr) {
    frontEnd.videoRefresh(pixels.data(), width, height, width * sizeof(uint32_t));
  }
}

void RetroCore::SendAudio() {
  mono.clear();
  const size_t count = session.TakeAudio(mono);
  if (count == 0) return;
  stereo.resize(2 * count);
  for (size_t i = 0; i < count; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
  if (frontEnd.audioBatch == nullptr) return;
  // A front end may take fewer frames than offered; a call that takes none ends the try.
  size_t sent = 0;
  while (sent < count) {
    const size_t taken = frontEnd.audioBatch(stereo.data() + 2 * sent, count - sent);
    if (taken == 0) break;
    sent += std::min(taken, count - sent);
  }
}

// The session's state image: its sound clock is inside, so that a loaded state hands out
// the same samples per frame as the run it was taken from.
bool RetroCore::SaveState(uint8_t* data, size_t size) {
  // A buffer smaller than the one asked for is left untouched.
  if (data == nullptr || size < stateSize) return false;
  const size_t written = session.SaveStateInto({data, size}, 0);
  if (written == 0) {
    if (!stateTooLargeReported) {
      stateTooLargeReported = true;
      frontEnd.Log(RETRO_LOG_ERROR, "The state does not fit the " + std::to_string(size) +
                                        " bytes the core asked for; none is saved.");
    }
    return false;
  }
  std::fill(data + written, data + size, uint8_t{0});
  return true;
}

std::vector<uint8_t> RetroCore::SaveState() {
  std::vector<uint8_t> state(stateSize);
  if (!SaveState(state.data(), state.size())) state.clear();
  return state;
}

bool RetroCore::LoadState(const uint8_t* data, size_t size) {
  size_t image = size;
  // Format 1 images had the sound clock of earlier versions behind them, outside the
  // checksum: it is dropped, and the clock starts afresh. Zeros may still follow it.
  StateHeader header;
  if (ReadStateHeader(data, size, header) && header.version == 1 &&
      size >= header.imageSize + kFormat1ClockBytes &&
      std::all_of(data + header.imageSize + kFormat1ClockBytes, data + size,
                  [](uint8_t byte) { return byte == 0; })) {
    image = header.imageSize;
  }
  std::string problem;
  if (session.LoadState(data, image, &problem)) return true;
  frontEnd.Log(RETRO_LOG_WARN, "The state cannot be loaded: " + problem + ".");
  return false;
}

void RetroCore::SetCheat(unsigned index, bool enabled, const char* code) {
  std::string problem;
  if (cheats.Set(index, enabled, code, problem)) return;
  frontEnd.Log(RETRO_LOG_WARN, "Cheat " + std::to_string(index) + " (\"" +
                                   std::string(code != nullptr ? code : "") +
                                   "\") cannot be used: " + problem + ".");
}

// Every RAM a program may use in one block, laid out as rcheevos numbers it for a front end
// without the memory map: the console's 1 KB, then the module's lower and upper RAM.
void* RetroCore::GetMemoryData(unsigned id) {
  if (id == RETRO_MEMORY_SAVE_RAM) {
    SerialEeprom* eeprom =
        machine.GetCartridgeBoard() != nullptr ? machine.GetCartridgeBoard()->GetEeprom() : nullptr;
    return eeprom != nullptr ? eeprom->GetMutableBytes() : nullptr;
  }
  return id == RETRO_MEMORY_SYSTEM_RAM ? machine.GetMemoryMap().GetRam() : nullptr;
}

size_t RetroCore::GetMemorySize(unsigned id) {
  if (id == RETRO_MEMORY_SAVE_RAM) {
    const CartridgeBoard* board = machine.GetCartridgeBoard();
    const SerialEeprom* eeprom = board != nullptr ? board->GetEeprom() : nullptr;
    return eeprom != nullptr ? eeprom->GetSize() : 0;
  }
  return id == RETRO_MEMORY_SYSTEM_RAM ? ConsoleMemory::kAllRamSize : 0;
}

void RetroCore::SetControllerTypes(const std::array<ControllerType, 2>& types) {
  controllerTypes = types;
  spinners = {};
  for (int port = 0; port < ControllerPorts::kPortCount; ++port) {
    if (machine.GetControllers().GetType(port) != types[port]) {
      machine.GetControllers().Plug(port, types[port]);
    }
  }
  frontEnd.environment(
      RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
      const_cast<retro_input_descriptor*>(InputDescriptors(options, controllerTypes)));
}
