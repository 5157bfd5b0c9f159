// SPDX-License-Identifier: MIT
// The controller types a port can take, in one place: a type's number, the name stored
// settings and options spell it with, what a user interface calls it, and how to make one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/controllers/controller.h"

enum class ControllerType : uint8_t { Hand, SuperAction, Roller, Driving, None };

// Every type, in the order of ControllerType.
std::span<const ControllerType> ControllerTypes();
// "hand", "super-action", "roller", "driving", "none"; empty for a value that is no type.
std::string_view ControllerTypeName(ControllerType type);
// "Hand controller", "Super Action Controller", ...; empty for a value that is no type.
std::string_view ControllerTypeTitle(ControllerType type);
// The type a stored name spells; none for a name no type has (names are matched exactly).
std::optional<ControllerType> FindControllerType(std::string_view name);
// A new controller of `type` in its power-on state; null for a value that is no type.
std::unique_ptr<Controller> CreateController(ControllerType type);
// Whether the type has a spinner (and so takes pulses from host input).
bool HasSpinner(ControllerType type);

// Puts `type` into `port` (0 or 1) of the two ports' `types` as the console's hardware
// allows: the Roller Controller takes both ports, so choosing it for one chooses it for
// both, and another type chosen for one of its ports leaves a hand controller in the
// other. A port or type out of range changes nothing.
void ChooseControllerType(std::array<ControllerType, 2>& types, int port, ControllerType type);
