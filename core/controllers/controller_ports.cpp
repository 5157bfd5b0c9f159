// SPDX-License-Identifier: MIT
#include "core/controllers/controller_ports.h"

#include "core/controllers/spinner.h"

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
  return ValidPort(port) && Plug(port, CreateController(type), type);
}

bool ControllerPorts::Plug(int port, std::unique_ptr<Controller> controller, ControllerType as) {
  if (!ValidPort(port) || controller == nullptr) return false;
  slots[port] = std::move(controller);
  types[port] = as;
  inputs[port] = {};
  return true;
}

void ControllerPorts::SetInput(int port, const ControllerInput& input) {
  if (!ValidPort(port)) return;
  inputs[port] = input;
  slots[port]->SetInput(input);
}

void ControllerPorts::SchedulePulses(uint32_t now, uint32_t span) {
  for (const auto& slot : slots) {
    if (Spinner* spinner = slot->GetSpinner()) spinner->Schedule(now, span);
  }
}

bool ControllerPorts::NextPulseEvent(uint32_t now, uint32_t& at) const {
  bool any = false;
  for (const auto& slot : slots) {
    const Spinner* spinner = slot->GetSpinner();
    uint32_t next = 0;
    if (spinner == nullptr || !spinner->NextEvent(next)) continue;
    // The earlier of the two, as distances from now on the wrapping counter.
    if (!any || static_cast<int32_t>(next - now) < static_cast<int32_t>(at - now)) at = next;
    any = true;
  }
  return any;
}

bool ControllerPorts::RunPulseEvents(uint32_t now) {
  bool pulled = false;
  for (const auto& slot : slots) {
    if (Spinner* spinner = slot->GetSpinner()) pulled = spinner->RunEvents(now) || pulled;
  }
  return pulled;
}
