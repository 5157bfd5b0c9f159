// SPDX-License-Identifier: MIT
#include "core/controllers/controller_ports.h"

namespace {

bool ValidPort(int port) {
  return port == 0 || port == 1;
}

}  // namespace

ControllerPorts::ControllerPorts() {
  for (auto& slot : slots) slot = CreateController(ControllerType::Hand);
}

int ControllerPorts::Attach(int port) {
  attachedPort = static_cast<uint8_t>(port);
  return 1;
}

uint8_t ControllerPorts::ReadPort(int port) {
  port &= 0xFF;
  if ((port & 0xE0) == 0) return 0xFF;
  return slots[(port >> 1) & 1]->Read(mode);
}

void ControllerPorts::WritePort(int port, uint8_t) {
  switch (port & 0xE0) {
    case 0x80: mode = ControllerMode::Keypad; break;
    case 0xC0: mode = ControllerMode::Joystick; break;
    default: break;
  }
}

void ControllerPorts::Reset() {
  mode = ControllerMode::Keypad;
  inputs.fill({});
  for (auto& slot : slots) slot->Reset();
}

bool ControllerPorts::Plug(int port, ControllerType type) {
  return ValidPort(port) && Plug(port, CreateController(type));
}

bool ControllerPorts::Plug(int port, std::unique_ptr<Controller> controller) {
  if (!ValidPort(port) || controller == nullptr) return false;
  slots[port] = std::move(controller);
  inputs[port] = {};
  return true;
}

void ControllerPorts::SetInput(int port, const ControllerInput& input) {
  if (!ValidPort(port)) return;
  inputs[port] = input;
  slots[port]->SetInput(input);
}
