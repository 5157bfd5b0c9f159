// SPDX-License-Identifier: MIT
// The front end's RetroPads and keyboard as the console's two hand controllers.
//
// Port 0 drives controller 1, port 1 controller 2: the D-pad or the left analog stick is
// the joystick, B the left fire button and A the right one (as programs read them: left in
// joystick mode, right in keypad mode), and the other ten buttons and the right stick's four
// directions press keypad keys as the options say. The keyboard's digit row, '-' (keypad *)
// and '=' (keypad #) press controller 1's keypad, the numeric keypad's digits, '*' and '.'
// (keypad #) controller 2's: none of them is one of RetroArch's default hotkeys (its '-' and
// '+' are the volume). The controller takes one key or fire button at a time: a fire button
// before any key, left before right; among keys the digits 0-9 first, then '#', then '*'.
//
// `bitmasks`: the front end answers RETRO_DEVICE_ID_JOYPAD_MASK, every button in one call.
#pragma once

#include <libretro.h>

#include "core/controllers/controller_ports.h"
#include "frontends/libretro/core_options.h"

void PollControllers(retro_input_state_t inputState, bool bitmasks, const CoreOptions& options,
                     ControllerPorts& ports);

// The input descriptors for both ports under these options, ending with a null entry.
const retro_input_descriptor* InputDescriptors(const CoreOptions& options);
