// SPDX-License-Identifier: MIT
// The controller types a port can take, in one place: a type's number, the name stored
// settings and options spell it with, and how to make one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/controllers/controller.h"

enum class ControllerType : uint8_t { Hand };

// Every type, in the order of ControllerType.
std::span<const ControllerType> ControllerTypes();
// "hand"; empty for a value that is no type.
std::string_view ControllerTypeName(ControllerType type);
// The type a stored name spells; none for a name no type has (names are matched exactly).
std::optional<ControllerType> FindControllerType(std::string_view name);
// A new controller of `type` in its power-on state; null for a value that is no type.
std::unique_ptr<Controller> CreateController(ControllerType type);
