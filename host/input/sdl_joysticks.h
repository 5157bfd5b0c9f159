// SPDX-License-Identifier: MIT
// Host joysticks through SDL2's joystick API.
//
// Numbering: the joysticks present at start take numbers 0, 1, ... in SDL's enumeration
// order. A joystick plugged in later takes the number it had before if that number is
// free (same device GUID), otherwise the lowest free number. A removed joystick leaves its
// number empty, so a controller driven by it fails to read (and keeps its last state)
// instead of silently switching to another device.
//
// Readings: axis 0 is X and axis 1 is Y, axes 3 and 4 a gamepad's second stick (a spinner's
// axis), each -32768...32767 with a small dead zone around the centre; a missing axis reads
// centred. Hat 0, where present and not centred, gives
// full deflection on the axes it points along, so a gamepad's D-pad steers too. Buttons
// 0-31 form the mask.
//
// Thread-safe; every call takes the object's lock.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/input/host_input.h"

struct _SDL_Joystick;

class SdlJoysticks : public JoystickHost {
 public:
  static constexpr int kMaxJoysticks = 16;
  static constexpr int32_t kAxisMin = -32768;
  static constexpr int32_t kAxisMax = 32767;
  static constexpr int32_t kDeadZone = 2048;

  // Starts SDL's joystick subsystem (shared with any other SDL user in the process) and
  // opens every joystick present. Without it, there are simply no joysticks.
  SdlJoysticks();
  ~SdlJoysticks() override;
  SdlJoysticks(const SdlJoysticks&) = delete;
  SdlJoysticks& operator=(const SdlJoysticks&) = delete;

  bool IsAvailable() const { return available; }

  void Refresh() override;
  // One more than the highest number in use.
  int GetDeviceCount() override;
  bool GetCaps(int32_t joystick, JoystickCaps& caps) override;
  bool GetPosition(int32_t joystick, JoystickPosition& position) override;

 private:
  struct Slot {
    _SDL_Joystick* joystick = nullptr;
    int32_t instanceId = -1;
    std::array<uint8_t, 16> guid{};  // of the last device here, kept after removal
    bool everUsed = false;
  };

  void UpdateLocked();
  void OpenDevice(int deviceIndex);
  _SDL_Joystick* AttachedLocked(int32_t joystick);

  std::mutex mutex;
  bool available = false;
  std::array<Slot, kMaxJoysticks> slots{};
  std::vector<int32_t> refusedIds;  // SDL instance ids that failed to open
};
