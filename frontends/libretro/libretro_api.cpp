// SPDX-License-Identifier: MIT
// The libretro entry points: the front end's callbacks kept, and every call passed to the
// one RetroCore that lives from retro_load_game to retro_unload_game.
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include <libretro.h>

#include "core/controllers/controller_types.h"
#include "frontends/libretro/core_options.h"
#include "frontends/libretro/pad_input.h"
#include "frontends/libretro/retro_core.h"
#include "resources/version.h"

namespace {

FrontEnd frontEnd;
std::unique_ptr<RetroCore> core;
// What the front end plugged into each port, kept across games.
std::array<ControllerType, 2> pluggedTypes{ControllerType::Hand, ControllerType::Hand};

}  // namespace

RETRO_API unsigned retro_api_version() {
  return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t environment) {
  frontEnd.environment = environment;
  retro_log_callback log{};
  frontEnd.log = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
  bool noGame = false;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  RegisterCoreOptions(environment);
  environment(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO,
              const_cast<retro_controller_info*>(ControllerDevices()));
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) {
  frontEnd.videoRefresh = callback;
}

// Every period's audio goes through the batch callback.
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}

RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
  frontEnd.audioBatch = callback;
}

RETRO_API void retro_set_input_poll(retro_input_poll_t callback) {
  frontEnd.inputPoll = callback;
}

RETRO_API void retro_set_input_state(retro_input_state_t callback) {
  frontEnd.inputState = callback;
}

RETRO_API void retro_init() {}

RETRO_API void retro_deinit() {
  core.reset();
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof(*info));
  info->library_name = "ZantorWin";
  info->library_version = kProgramVersion;
  info->valid_extensions = "rom|col|cv|bin";
  info->need_fullpath = false;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof(*info));
  RetroCore::FillAvInfo(core ? core->GetOptions() : DefaultCoreOptions(), *info);
}

// A device the core does not offer leaves the port as it is.
RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device) {
  const std::optional<ControllerType> type = TypeOfDevice(device);
  if (port > 1 || !type) return;
  ChooseControllerType(pluggedTypes, static_cast<int>(port), *type);
  if (core) core->SetControllerTypes(pluggedTypes);
}

RETRO_API void retro_reset() {
  if (core) core->Reset();
}

RETRO_API void retro_run() {
  if (core) core->Run();
}

RETRO_API size_t retro_serialize_size() {
  return core ? core->GetStateSize() : 0;
}

RETRO_API bool retro_serialize(void* data, size_t size) {
  return core && core->SaveState(static_cast<uint8_t*>(data), size);
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!core || data == nullptr) return false;
  return core->LoadState(static_cast<const uint8_t*>(data), size);
}

RETRO_API void retro_cheat_reset() {
  if (core) core->ResetCheats();
}

RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code) {
  if (core) core->SetCheat(index, enabled, code);
}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  core.reset();
  if (game == nullptr) {
    frontEnd.Log(RETRO_LOG_ERROR, "The core runs a cartridge; none was given.");
    return false;
  }
  core = std::make_unique<RetroCore>(frontEnd);
  if (core->Load(*game)) {
    core->SetControllerTypes(pluggedTypes);
    return true;
  }
  core.reset();
  return false;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
  return false;
}

RETRO_API void retro_unload_game() {
  core.reset();
}

RETRO_API unsigned retro_get_region() {
  return RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned id) {
  return core ? core->GetMemoryData(id) : nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
  return core ? core->GetMemorySize(id) : 0;
}
