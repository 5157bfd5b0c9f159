// SPDX-License-Identifier: MIT
#include "host/input/sdl_joysticks.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

std::array<uint8_t, 16> GuidBytes(SDL_JoystickGUID guid) {
  std::array<uint8_t, 16> bytes{};
  static_assert(sizeof(guid.data) == bytes.size());
  std::memcpy(bytes.data(), guid.data, bytes.size());
  return bytes;
}

int32_t ReadAxis(SDL_Joystick* joystick, int axis) {
  if (axis >= SDL_JoystickNumAxes(joystick)) return 0;
  const int32_t value = SDL_JoystickGetAxis(joystick, axis);
  return (value >= -SdlJoysticks::kDeadZone && value <= SdlJoysticks::kDeadZone) ? 0 : value;
}

}  // namespace

SdlJoysticks::SdlJoysticks() {
  // Readings must not depend on which window has the focus; the emulator's window is not
  // an SDL one.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The joystick subsystem brings up SDL's event queue, which would otherwise take over
  // SIGINT and SIGTERM from the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  available = true;
  // Readings are polled; only device arrival and removal are wanted from the event queue,
  // and nobody else drains it, so the rest must not pile up there.
  for (Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
                      SDL_JOYBUTTONUP, SDL_JOYBATTERYUPDATED}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  std::lock_guard lock(mutex);
  UpdateLocked();
}

SdlJoysticks::~SdlJoysticks() {
  if (!available) return;
  {
    std::lock_guard lock(mutex);
    for (Slot& slot : slots) {
      if (slot.joystick) SDL_JoystickClose(slot.joystick);
      slot.joystick = nullptr;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlJoysticks::Refresh() {
  std::lock_guard lock(mutex);
  UpdateLocked();
}

void SdlJoysticks::UpdateLocked() {
  if (!available) return;
  // Also runs SDL's device detection, which queues the arrival and removal events.
  SDL_JoystickUpdate();
  // The arrival and removal events are only drained: the reconcile below finds the same
  // changes from SDL's device list, even if something else in the process took them.
  SDL_Event events[16];
  while (SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED) > 0) {
  }
  for (Slot& slot : slots) {
    if (slot.joystick && !SDL_JoystickGetAttached(slot.joystick)) {
      SDL_JoystickClose(slot.joystick);
      slot.joystick = nullptr;
      slot.instanceId = -1;
    }
  }
  const int devices = SDL_NumJoysticks();
  for (int index = 0; index < devices; ++index) OpenDevice(index);
}

void SdlJoysticks::OpenDevice(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0) return;
  for (const Slot& slot : slots) {
    if (slot.joystick && slot.instanceId == id) return;
  }
  // A device that would not open (no permission) is not retried at every poll.
  if (std::find(refusedIds.begin(), refusedIds.end(), id) != refusedIds.end()) return;
  const std::array<uint8_t, 16> guid = GuidBytes(SDL_JoystickGetDeviceGUID(deviceIndex));
  Slot* target = nullptr;
  for (Slot& slot : slots) {
    if (!slot.joystick && slot.everUsed && slot.guid == guid) {
      target = &slot;
      break;
    }
  }
  for (Slot& slot : slots) {
    if (target) break;
    if (!slot.joystick) target = &slot;
  }
  if (!target) return;
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  if (!joystick) {
    refusedIds.push_back(id);
    return;
  }
  target->joystick = joystick;
  target->instanceId = id;
  target->guid = guid;
  target->everUsed = true;
}

SDL_Joystick* SdlJoysticks::AttachedLocked(int32_t joystick) {
  if (!available || joystick < 0 || joystick >= kMaxJoysticks) return nullptr;
  SDL_Joystick* handle = slots[joystick].joystick;
  return handle && SDL_JoystickGetAttached(handle) ? handle : nullptr;
}

int SdlJoysticks::GetDeviceCount() {
  std::lock_guard lock(mutex);
  for (int number = kMaxJoysticks; number > 0; --number) {
    if (slots[number - 1].joystick) return number;
  }
  return 0;
}

bool SdlJoysticks::GetCaps(int32_t joystick, JoystickCaps& caps) {
  std::lock_guard lock(mutex);
  SDL_Joystick* handle = AttachedLocked(joystick);
  if (!handle) return false;
  caps.xMin = caps.yMin = kAxisMin;
  caps.xMax = caps.yMax = kAxisMax;
  const int buttons = SDL_JoystickNumButtons(handle);
  caps.buttonCount = buttons < 0 ? 0u : buttons > 32 ? 32u : static_cast<uint32_t>(buttons);
  return true;
}

bool SdlJoysticks::GetPosition(int32_t joystick, JoystickPosition& position) {
  std::lock_guard lock(mutex);
  SDL_Joystick* handle = AttachedLocked(joystick);
  if (!handle) return false;
  int32_t x = ReadAxis(handle, 0);
  int32_t y = ReadAxis(handle, 1);
  if (SDL_JoystickNumHats(handle) > 0) {
    const Uint8 hat = SDL_JoystickGetHat(handle, 0);
    if (hat & SDL_HAT_LEFT) x = kAxisMin;
    if (hat & SDL_HAT_RIGHT) x = kAxisMax;
    if (hat & SDL_HAT_UP) y = kAxisMin;
    if (hat & SDL_HAT_DOWN) y = kAxisMax;
  }
  uint32_t buttons = 0;
  const int count = SDL_JoystickNumButtons(handle);
  for (int button = 0; button < count && button < 32; ++button) {
    if (SDL_JoystickGetButton(handle, button)) buttons |= 1u << button;
  }
  position = {x, y, buttons, ReadAxis(handle, 3), ReadAxis(handle, 4)};
  return true;
}
