// SPDX-License-Identifier: MIT
// What plugs into a controller port: the interface each controller type implements (one
// type a file pair, listed in controller_types.cpp).
//
// The ports hold one controller per slot. Host input hands it a ControllerInput before
// every slice; the CPU reads its byte in the mode the last port write selected. A type
// drives all eight bits of its byte: the hand controller, for one, pulls bits 4 and 5 high
// and leaves bit 7 undriven (reading 0). Its part of the machine state goes inside the
// ports' section, after its type's number; a type with nothing to keep writes nothing.
//
// A type with a spinner holds a Spinner: SetInput hands it the pulses since the last input
// (spin), Read takes the spinner's lines into bits 4, 5 and 7, SaveState and LoadState keep
// its part, and GetSpinner gives it to the ports, which let the machine spread and deliver
// its pulses (each pulls the maskable interrupt).
//
// Threads: as ControllerPorts, which calls every operation here.
#pragma once

#include <cstdint>

#include "core/controllers/controller_input.h"

class Spinner;
class StateReader;
class StateWriter;

enum class ControllerMode : uint8_t { Keypad = 0, Joystick = 1 };

class Controller {
 public:
  virtual ~Controller() = default;

  // What the host has pressed now; replaces the last input.
  virtual void SetInput(const ControllerInput& input) = 0;
  // The byte the controller drives on its port in `mode`.
  virtual uint8_t Read(ControllerMode mode) = 0;
  // Back to the power-on state: nothing pressed.
  virtual void Reset() = 0;

  // Its part of the machine state. LoadState keeps the state stream's contract: it reads
  // all of its part, checks what it will use, and assigns only while the reader is
  // Applying().
  virtual void SaveState(StateWriter&) const {}
  virtual void LoadState(StateReader&) {}

  // The spinner, for the types that have one.
  virtual Spinner* GetSpinner() { return nullptr; }
};
