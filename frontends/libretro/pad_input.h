// SPDX-License-Identifier: MIT
// The front end's RetroPads, mice and keyboard as the console's two controllers, of the
// types the front end plugged (retro_set_controller_port_device; see ControllerDevices).
//
// Port 0 drives controller 1, port 1 controller 2: the D-pad or the left analog stick is
// the joystick, B the left fire button and A the right one (as programs read them: left in
// joystick mode, right in keypad mode), and the other ten buttons and the right stick's four
// directions press keypad keys as the options say. The keyboard's digit row, '-' (keypad *)
// and '=' (keypad #) press controller 1's keypad, the numeric keypad's digits, '*' and '.'
// (keypad #) controller 2's: none of them is one of RetroArch's default hotkeys (its '-' and
// '+' are the volume). Every input held reaches the controller together, as the console's
// lines carry them: both fire buttons and any keys (the keypad's matrix combines several).
//
// The other types: the Super Action Controller's purple and blue buttons are L2 and R2 (in
// place of their keypad keys), its speed roller the port's right analog stick X (in place
// of that axis's keys) or its mouse's X; the driving controller's wheel is the left stick
// X, the D-pad's left and right or the mouse's X, its pedal B or R2; the Roller
// Controller's trackball (it takes both ports) port 0's mouse or right stick (in place of
// its keys), X turning port 0 and Y port 1 (up forward). A stick at full deflection or a
// D-pad turn gives kSpinnerRate pulses a frame; the mouse one pulse for every
// kMouseUnitsPerPulse of its motion.
//
// `bitmasks`: the front end answers RETRO_DEVICE_ID_JOYPAD_MASK, every button in one call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <libretro.h>

#include "core/controllers/controller_ports.h"
#include "core/controllers/controller_types.h"
#include "frontends/libretro/core_options.h"

// What the pads' spinners carry from one frame to the next: the fraction of a pulse.
struct PadSpinners {
  static constexpr int32_t kSpinnerRate = 4;
  static constexpr int32_t kMouseUnitsPerPulse = 2;

  std::array<int32_t, 2> stickRest{};
  std::array<int32_t, 2> mouseRest{};
};

// Polls both ports, once a frame, into the ports' controllers.
void PollControllers(retro_input_state_t inputState, bool bitmasks, const CoreOptions& options,
                     ControllerPorts& ports, PadSpinners& spinners);

// The input descriptors for both ports under these options and types, ending with a null
// entry.
const retro_input_descriptor* InputDescriptors(const CoreOptions& options,
                                               const std::array<ControllerType, 2>& types);

// The devices the core offers each port (RETRO_ENVIRONMENT_SET_CONTROLLER_INFO), ending with
// an empty entry, and the type a device number names (none for one the core does not offer).
const retro_controller_info* ControllerDevices();
std::optional<ControllerType> TypeOfDevice(unsigned device);
