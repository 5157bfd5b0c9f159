// SPDX-License-Identifier: MIT
// A small libretro front end of our own for the tests: it dlopens the built core, answers
// the environment calls the core makes, keeps the last frame and every audio batch, and
// holds the inputs a test presses. Callbacks carry no context, so one front end at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <libretro.h>

struct CoreApi {
  unsigned (*apiVersion)() = nullptr;
  void (*setEnvironment)(retro_environment_t) = nullptr;
  void (*setVideoRefresh)(retro_video_refresh_t) = nullptr;
  void (*setAudioSample)(retro_audio_sample_t) = nullptr;
  void (*setAudioSampleBatch)(retro_audio_sample_batch_t) = nullptr;
  void (*setInputPoll)(retro_input_poll_t) = nullptr;
  void (*setInputState)(retro_input_state_t) = nullptr;
  void (*init)() = nullptr;
  void (*deinit)() = nullptr;
  void (*getSystemInfo)(retro_system_info*) = nullptr;
  void (*getSystemAvInfo)(retro_system_av_info*) = nullptr;
  bool (*loadGame)(const retro_game_info*) = nullptr;
  void (*unloadGame)() = nullptr;
  void (*run)() = nullptr;
  void (*reset)() = nullptr;
  size_t (*serializeSize)() = nullptr;
  bool (*serialize)(void*, size_t) = nullptr;
  bool (*unserialize)(const void*, size_t) = nullptr;
  void* (*getMemoryData)(unsigned) = nullptr;
  size_t (*getMemorySize)(unsigned) = nullptr;
  void (*setControllerPortDevice)(unsigned, unsigned) = nullptr;
  void (*cheatReset)() = nullptr;
  void (*cheatSet)(unsigned, bool, const char*) = nullptr;
};

struct Frame {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<uint32_t> pixels;  // XRGB8888, rows packed

  // Three bytes a pixel, as the headless runner's pictures.
  std::vector<uint8_t> Rgb() const;
};

class TestFrontEnd {
 public:
  // The environment's core-options version: 2, or 0 to have the core use plain variables.
  explicit TestFrontEnd(unsigned optionsVersion = 2);
  ~TestFrontEnd();
  TestFrontEnd(const TestFrontEnd&) = delete;
  TestFrontEnd& operator=(const TestFrontEnd&) = delete;

  // Content from memory, as a front end hands it to a core that needs no path.
  bool Load(const std::vector<uint8_t>& data, const std::string& path = "game.rom");
  bool LoadFile(const std::string& path);
  void Run(int frames = 1);
  void SetOption(const std::string& key, const std::string& value);
  void Press(unsigned port, unsigned device, unsigned id, int16_t value = 1, unsigned index = 0);
  void ReleaseAll() { inputs.clear(); }

  CoreApi api;
  bool loaded = false;
  std::string systemDirectory;  // empty: GET_SYSTEM_DIRECTORY unanswered
  bool bitmasks = true;         // GET_INPUT_BITMASKS answered: the pads' JOYPAD_MASK
  // What the core asked for: (device, id) of every input state query.
  std::set<std::pair<unsigned, unsigned>> queried;
  std::string log;
  Frame frame;
  int framesShown = 0;
  std::vector<size_t> audioPerRun;  // stereo frames each retro_run sent
  std::vector<int16_t> audio;       // everything sent, interleaved
  std::optional<retro_pixel_format> pixelFormat;
  std::optional<retro_game_geometry> geometry;  // the last SET_GEOMETRY
  std::vector<retro_memory_descriptor> memoryMap;
  size_t inputDescriptors = 0;
  // Each port's devices from SET_CONTROLLER_INFO: (description, id).
  std::vector<std::vector<std::pair<std::string, unsigned>>> controllerDevices;
  // Offered options: key -> (default, values), from either registration.
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> offered;

 private:
  static bool Environment(unsigned command, void* data);
  static void VideoRefresh(const void* data, unsigned width, unsigned height, size_t pitch);
  static size_t AudioBatch(const int16_t* data, size_t frames);
  static void InputPoll() {}
  static int16_t InputState(unsigned port, unsigned device, unsigned index, unsigned id);
  static void Log(retro_log_level level, const char* format, ...);
  bool OnEnvironment(unsigned command, void* data);

  void* module = nullptr;
  unsigned optionsVersion;
  std::map<std::string, std::string> options;
  bool optionsChanged = false;
  std::map<std::tuple<unsigned, unsigned, unsigned, unsigned>, int16_t> inputs;
  std::vector<uint8_t> content;
  std::string contentPath;
  size_t audioThisRun = 0;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
