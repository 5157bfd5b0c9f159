// SPDX-License-Identifier: MIT
#include "tests/frontends/libretro/test_front_end.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Loads the built core as a shared library and plays the front end's side of the libretro
// interface against it. The constructor resolves the entry points and registers static callbacks,
// which reach the one living object through this pointer. A test then loads content and runs
// frames; during those calls the core asks for options and inputs and hands back video, audio and
// log text, which the object keeps for the test to inspect. The destructor shuts the core down and
// frees the pointer for the next front end.
TestFrontEnd* current = nullptr;

template <typename F>
void Resolve(void* module, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(module, name));
  // A missing entry point ends the test program here, so once the constructor is through no
  // pointer in the table is null.
  if (function == nullptr) {
    std::fprintf(stderr, "the core has no %s\n", name);
    std::abort();
  }
}

}  // namespace

std::vector<uint8_t> Frame::Rgb() const {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const uint32_t pixel : pixels) {
    // The top byte is dropped: 0x00123456 gives 12, 34, 56.
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  return rgb;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take raw bytes, whitespace included. A file that cannot be opened
  // gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TestFrontEnd::TestFrontEnd(unsigned optionsVersion) : optionsVersion(optionsVersion) {
  // A second front end would take over the first one's callbacks, so it stops the program instead.
  if (current != nullptr) std::abort();
  current = this;
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test; RTLD_LOCAL
  // keeps the core's symbols from serving libraries loaded later.
  module = dlopen(ZW_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", ZW_LIBRETRO_CORE, dlerror());
    std::abort();
  }
  Resolve(module, "retro_api_version", api.apiVersion);
  Resolve(module, "retro_set_environment", api.setEnvironment);
  Resolve(module, "retro_set_video_refresh", api.setVideoRefresh);
  Resolve(module, "retro_set_audio_sample", api.setAudioSample);
  Resolve(module, "retro_set_audio_sample_batch", api.setAudioSampleBatch);
  Resolve(module, "retro_set_input_poll", api.setInputPoll);
  Resolve(module, "retro_set_input_state", api.setInputState);
  Resolve(module, "retro_init", api.init);
  Resolve(module, "retro_deinit", api.deinit);
  Resolve(module, "retro_get_system_info", api.getSystemInfo);
  Resolve(module, "retro_get_system_av_info", api.getSystemAvInfo);
  Resolve(module, "retro_load_game", api.loadGame);
  Resolve(module, "retro_unload_game", api.unloadGame);
  Resolve(module, "retro_run", api.run);
  Resolve(module, "retro_reset", api.reset);
  Resolve(module, "retro_serialize_size", api.serializeSize);
  Resolve(module, "retro_serialize", api.serialize);
  Resolve(module, "retro_unserialize", api.unserialize);
  Resolve(module, "retro_get_memory_data", api.getMemoryData);
  Resolve(module, "retro_get_memory_size", api.getMemorySize);
  Resolve(module, "retro_set_controller_port_device", api.setControllerPortDevice);
  Resolve(module, "retro_cheat_reset", api.cheatReset);
  Resolve(module, "retro_cheat_set", api.cheatSet);

  // The order a front end keeps: the environment first, then the other callbacks, then init.
  api.setEnvironment(&TestFrontEnd::Environment);
  api.setVideoRefresh(&TestFrontEnd::VideoRefresh);
  // Single samples are dropped, so the audio records hold only what comes through the batch
  // callback.
  api.setAudioSample([](int16_t, int16_t) {});
  api.setAudioSampleBatch(&TestFrontEnd::AudioBatch);
  api.setInputPoll(&TestFrontEnd::InputPoll);
  api.setInputState(&TestFrontEnd::InputState);
  api.init();
}

TestFrontEnd::~TestFrontEnd() {
  // The order matters: the game goes before the core, and the core before its library. The shared
  // pointer is cleared last because the core may still call back, to log for instance, until then.
  if (loaded) api.unloadGame();
  api.deinit();
  dlclose(module);
  current = nullptr;
}

bool TestFrontEnd::Load(const std::vector<uint8_t>& data, const std::string& path) {
  // Copies are kept in members so that the pointers handed to the core outlive the caller's
  // arguments.
  content = data;
  contentPath = path;
  retro_game_info game{};
  game.path = contentPath.c_str();
  // An empty file still comes as a buffer (of no bytes).
  static const uint8_t kNothing = 0;
  game.data = content.empty() ? &kNothing : content.data();
  game.size = content.size();
  loaded = api.loadGame(&game);
  return loaded;
}

bool TestFrontEnd::LoadFile(const std::string& path) {
  return Load(ReadBytes(path), path);
}

void TestFrontEnd::Run(int frames) {
  for (int i = 0; i < frames; ++i) {
    // AudioBatch adds to this during the run, so a run without sound records 0.
    audioThisRun = 0;
    api.run();
    audioPerRun.push_back(audioThisRun);
  }
}

void TestFrontEnd::SetOption(const std::string& key, const std::string& value) {
  options[key] = value;
  optionsChanged = true;
}

void TestFrontEnd::Press(unsigned port, unsigned device, unsigned id, int16_t value,
                         unsigned index) {
  // A value of 0 stays in the map but reads as released, just like a missing entry.
  inputs[{port, device, index, id}] = value;
}

bool TestFrontEnd::Environment(unsigned command, void* data) {
  return current->OnEnvironment(command, data);
}

bool TestFrontEnd::OnEnvironment(unsigned command, void* data) {
  switch (command) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = &TestFrontEnd::Log;
      return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      *static_cast<unsigned*>(data) = optionsVersion;
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
      // Refusing tells the core that this form of options is not supported.
      if (optionsVersion < 2) return false;
      const auto* v2 = static_cast<const retro_core_options_v2*>(data);
      // The definitions end at a null key, and each one's values at a null value.
      for (const retro_core_option_v2_definition* d = v2->definitions; d->key != nullptr; ++d) {
        std::vector<std::string> values;
        for (const retro_core_option_value* v = d->values; v->value != nullptr; ++v) {
          values.emplace_back(v->value);
        }
        offered[d->key] = {d->default_value, values};
      }
      return true;
    }
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      // "Description; default|other|..."
      for (const auto* v = static_cast<const retro_variable*>(data); v->key != nullptr; ++v) {
        const std::string text = v->value;
        std::vector<std::string> values;
        // For "Region; ntsc|pal" the separator is at 6, so values start at 8; the bar at 12 ends
        // "ntsc", and "pal" runs from 13 to the end.
        size_t at = text.find("; ") + 2;
        while (at <= text.size()) {
          const size_t bar = text.find('|', at);
          values.push_back(
              text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
          if (bar == std::string::npos) break;
          at = bar + 1;
        }
        // This older form has no default field: the first value listed is the default.
        offered[v->key] = {values.front(), values};
      }
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* variable = static_cast<retro_variable*>(data);
      const auto found = options.find(variable->key);
      // Only options a test has set are answered, not the offered defaults.
      if (found == options.end()) return false;
      // The pointer leads into the map's own string and holds until that option is set again.
      variable->value = found->second.c_str();
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = optionsChanged;
      // Cleared once read, so a change is reported to the core a single time.
      optionsChanged = false;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      pixelFormat = *static_cast<const retro_pixel_format*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      if (systemDirectory.empty()) return false;
      *static_cast<const char**>(data) = systemDirectory.c_str();
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
      inputDescriptors = 0;
      for (const auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d) {
        ++inputDescriptors;
      }
      return true;
    }
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO: {
      // A new registration replaces the earlier one instead of adding to it.
      controllerDevices.clear();
      for (const auto* port = static_cast<const retro_controller_info*>(data); port->types;
           ++port) {
        std::vector<std::pair<std::string, unsigned>> devices;
        for (unsigned i = 0; i < port->num_types; ++i) {
          devices.emplace_back(port->types[i].desc, port->types[i].id);
        }
        controllerDevices.push_back(devices);
      }
      return true;
    }
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
      const auto* map = static_cast<const retro_memory_map*>(data);
      // The descriptors are copied, but the pointers in them still lead into the core's memory.
      memoryMap.assign(map->descriptors, map->descriptors + map->num_descriptors);
      return true;
    }
    case RETRO_ENVIRONMENT_SET_GEOMETRY:
      geometry = *static_cast<const retro_game_geometry*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return bitmasks;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS: return true;
    // False is libretro's answer for a command the front end does not know.
    default: return false;
  }
}

void TestFrontEnd::VideoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
  ++current->framesShown;
  // Null data means the previous frame is shown again: it counts as shown, and the kept picture
  // stays.
  if (data == nullptr) return;
  Frame& frame = current->frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(size_t{width} * height);
  for (unsigned y = 0; y < height; ++y) {
    // The pitch is in bytes and may exceed width * 4, so rows are found by byte offset and their
    // padding is left out. With a width of 256 and a pitch of 1088, row 1 is read from byte 1088
    // and stored from pixel 256.
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data) + y * pitch);
    std::copy(row, row + width, frame.pixels.begin() + size_t{y} * width);
  }
}

size_t TestFrontEnd::AudioBatch(const int16_t* data, size_t frames) {
  // A frame is a left and a right sample: 735 frames append 1470 values. Returning the full count
  // tells the core that all were taken.
  current->audio.insert(current->audio.end(), data, data + 2 * frames);
  current->audioThisRun += frames;
  return frames;
}

int16_t TestFrontEnd::InputState(unsigned port, unsigned device, unsigned index, unsigned id) {
  current->queried.insert({device, id});
  if (device == RETRO_DEVICE_JOYPAD && id == RETRO_DEVICE_ID_JOYPAD_MASK) {
    // A core may ask for the mask only after the bitmask query was granted.
    if (!current->bitmasks) std::abort();
    int mask = 0;
    for (unsigned button = 0; button < 16; ++button) {
      const auto held = current->inputs.find({port, device, index, button});
      // Each held button sets the bit of its id: ids 4 and 7 give 0x90.
      if (held != current->inputs.end() && held->second != 0) mask |= 1 << button;
    }
    return static_cast<int16_t>(mask);
  }
  const auto found = current->inputs.find({port, device, index, id});
  return found == current->inputs.end() ? 0 : found->second;
}

void TestFrontEnd::Log(retro_log_level, const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // Longer messages are cut to 1023 characters and the terminator.
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  current->log += text;
}
