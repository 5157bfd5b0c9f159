// SPDX-License-Identifier: MIT
// Writes the fuzz targets' seed corpora into OUTPUT/<target>/, made afresh from what the
// build and the shared test data hold: cartridges, zip archives of them, states the machine and the
// libretro core save of the demo cartridge (and as earlier versions wrote them), settings files,
// input scripts, the tests' golden pictures.
//
//   zw_fuzz_seeds OUTPUT
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"
#include "frontends/desktop/settings_file.h"
#include "frontends/headless/input_script.h"
#include "frontends/libretro/retro_core.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/zip_file.h"

namespace {

namespace fs = std::filesystem;

fs::path output;

void Seed(const std::string& target, const std::string& name, const void* data, size_t size) {
  const fs::path directory = output / target;
  fs::create_directories(directory);
  std::ofstream(directory / name, std::ios::binary)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  Seed(target, name, bytes.data(), bytes.size());
}
void Seed(const std::string& target, const std::string& name, const std::string& text) {
  Seed(target, name, text.data(), text.size());
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image as format 1 has it: the header without the time of saving, the machine's
// sections without the session's part before them.
std::vector<uint8_t> Format1(const std::vector<uint8_t>& image) {
  constexpr size_t kSessionPart = 20;
  std::vector<uint8_t> old = image;
  old.erase(old.begin() + kStateHeaderSizeV1, old.begin() + kStateHeaderSize + kSessionPart);
  fuzz::Put32(&old[8], 1);
  CartridgeDigest cartridge{};
  std::copy_n(old.begin() + 28, cartridge.size(), cartridge.begin());
  return fuzz::Resealed(old.data(), old.size(), cartridge);
}

// Archives of one image, of two (one stored, one deflated) and of none, written with libzip.
void Archives() {
  const std::vector<uint8_t> demo = fuzz::BuildFile("demo.rom");
  const std::string image(demo.begin(), demo.end());
  const fs::path scratch = output / "archive.zip";
  const std::pair<const char*, std::vector<ZipEntry>> archives[] = {
      {"one.zip", {{"demo.rom", image}}},
      {"two.zip", {{"a/demo.col", image, false}, {"readme.txt", "words"}, {"demo.bin", image}}},
      {"none.zip", {{"folder/", ""}, {"readme.txt", "words"}}},
  };
  for (const auto& [name, entries] : archives) {
    if (!WriteZip(scratch.string(), entries)) std::abort();
    Seed("cartridge_archive", name, FileBytes(scratch));
  }
  fs::remove(scratch);
}

void Cartridges() {
  Seed("cartridge_image", "demo.rom", fuzz::BuildFile("demo.rom"));
  const fs::path roms = fs::path(ZW_TESTDATA_DIR) / "roms";
  // One of each board and size class, small enough to mutate quickly.
  for (const char* name : {"cvbasic_example.rom", "cvbasic_controller.rom",
                           "pvcollib_megacart_64k.rom", "pvcollib_sgmtest.rom"}) {
    Seed("cartridge_image", name, FileBytes(roms / name));
  }
}

void MachineStates() {
  const std::vector<uint8_t> bios = fuzz::BuildFile("COLECO.ROM");
  const std::vector<uint8_t> demo = fuzz::BuildFile("demo.rom");
  for (const bool module : {true, false}) {
    ConsoleMachine machine;
    machine.SetSuperGameModule(module);
    if (machine.Initialize() == 0 ||
        machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())) == 0 ||
        machine.LoadCartridgeData(demo.data(), static_cast<uint32_t>(demo.size())) == 0) {
      std::abort();
    }
    machine.Reset();
    for (const int frames : {30, 90}) {
      machine.Run(frames * ConsoleMachine::kDefaultPeriodCycles);
      const std::string name = std::string(module ? "sgm-" : "plain-") + std::to_string(frames);
      const std::vector<uint8_t> image = SaveStateImage(machine);
      Seed("state_image", name + ".state", image);
      if (frames == 30) Seed("state_image", name + "-format1.state", Format1(image));
    }
  }
}

bool Environment(unsigned command, void*) {
  return command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT;
}
void Quiet(retro_log_level, const char*, ...) {}

void CoreStates() {
  FrontEnd frontEnd;
  frontEnd.environment = &Environment;
  frontEnd.log = &Quiet;
  RetroCore core(frontEnd);
  const std::vector<uint8_t> demo = fuzz::BuildFile("demo.rom");
  const retro_game_info game{"demo.rom", demo.data(), demo.size(), nullptr};
  if (!core.Load(game)) std::abort();
  for (int frame = 1; frame <= 60; ++frame) {
    core.Run();
    if (frame != 10 && frame != 60) continue;
    const std::vector<uint8_t> state = core.SaveState();
    Seed("retro_state", "frame-" + std::to_string(frame) + ".state", state);
    // An earlier version's: the image, then its clock of cycles and samples.
    std::vector<uint8_t> old = Format1(state);
    const std::vector<uint8_t> clock = {0x40, 0xD7, 0x0E, 0, 0, 0, 0, 0,   // 972,608 cycles
                                        0x1C, 0x33, 0,    0, 0, 0, 0, 0};  // 13,084 samples
    old.insert(old.end(), clock.begin(), clock.end());
    Seed("retro_state", "frame-" + std::to_string(frame) + "-format1.state", old);
  }
  // A front end's larger buffer, its tail zero.
  std::vector<uint8_t> padded = core.SaveState();
  padded.resize(padded.size() + 256, 0);
  Seed("retro_state", "padded.state", padded);
}

void SettingsFiles() {
  StoredSettings settings;
  Seed("settings_file", "defaults", SettingsFileText(settings));
  settings.DisplayMode = 2;
  settings.CustomSize = {544, 416};
  settings.NMIFrequency = 50;
  settings.NMIControlType = 2;
  settings.VolumeLevel = 6;
  settings.PrimaryJoyDevice = 0;
  settings.SpriteLimit = 1;
  settings.Controller1Type = "roller";
  settings.Controller2Type = "roller";
  settings.SpinnerRate = 12;
  std::string text = SettingsFileText(settings);
  Seed("settings_file", "changed", text);
  // Lines ended as another system ends them, the last one cut off.
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  crlf.resize(crlf.size() - 7);
  Seed("settings_file", "crlf-cut", crlf);
}

void InputScripts() {
  Seed("input_script", "readme",
       "# start the game, then run right for one second\n"
       "60 0 keypad-1 down\n65 0 keypad-1 up\n120 0 right down\n180 0 right up\n"
       "200 0 fire-left down\n");
  // Every input on both controllers, out of frame order, with comments and blank lines.
  std::string every;
  uint32_t frame = 400;
  std::string names = ScriptInputNames() + " ";
  for (size_t at = 0, space; (space = names.find(' ', at)) != std::string::npos; at = space + 1) {
    const std::string name = names.substr(at, space - at);
    every += std::to_string(frame) + " " + std::to_string(frame % 2) + " " + name + " down\n";
    every += "  " + std::to_string(frame + 3) + "\t" + std::to_string(frame % 2) + " " + name +
             " up   # let go\n\n";
    frame -= 20;
  }
  Seed("input_script", "every-input", every);
  Seed("input_script", "spins-and-rolls",
       "120 0 spin 3\n121 1 spin -4096\n122 0 roll +2 -2 # the trackball\n123 1 pedal down\n");
}

void Pictures() {
  for (const fs::path& folder : {fs::path(ZW_SOURCE_DIR) / "tests/resources/golden",
                                 fs::path(ZW_TESTDATA_DIR) / "roms/mame"}) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      // A few of each: they differ in their pictures, not in their structure.
      if (entry.path().extension() != ".png" || ++count > 4) continue;
      Seed("png", entry.path().filename().string(), FileBytes(entry.path()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  output = argv[1];
  fs::remove_all(output);
  Cartridges();
  Archives();
  MachineStates();
  CoreStates();
  SettingsFiles();
  InputScripts();
  Pictures();
  return 0;
}
