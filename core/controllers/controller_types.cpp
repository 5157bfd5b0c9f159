// SPDX-License-Identifier: MIT
#include "core/controllers/controller_types.h"

#include <array>

#include "core/controllers/driving_controller.h"
#include "core/controllers/hand_controller.h"
#include "core/controllers/no_controller.h"
#include "core/controllers/roller_controller.h"
#include "core/controllers/super_action_controller.h"

namespace {

struct TypeEntry {
  ControllerType type;
  std::string_view name;
  std::string_view title;
  bool spinner;
  std::unique_ptr<Controller> (*create)();
};

template <class Type>
std::unique_ptr<Controller> Create() {
  return std::make_unique<Type>();
}

// One line a type, in the order of ControllerType.
constexpr std::array kTypeEntries = {
    TypeEntry{ControllerType::Hand, "hand", "Hand controller", false, &Create<HandController>},
    TypeEntry{ControllerType::SuperAction, "super-action", "Super Action Controller", true,
              &Create<SuperActionController>},
    TypeEntry{ControllerType::Roller, "roller", "Roller Controller", true,
              &Create<RollerController>},
    TypeEntry{ControllerType::Driving, "driving", "Driving controller", true,
              &Create<DrivingController>},
    TypeEntry{ControllerType::None, "none", "None", false, &Create<NoController>},
};

constexpr std::array<ControllerType, kTypeEntries.size()> kTypes = [] {
  std::array<ControllerType, kTypeEntries.size()> types{};
  for (size_t i = 0; i < types.size(); ++i) types[i] = kTypeEntries[i].type;
  return types;
}();

static_assert([] {
  for (size_t i = 0; i < kTypeEntries.size(); ++i) {
    if (static_cast<size_t>(kTypeEntries[i].type) != i) return false;
  }
  return true;
}());

const TypeEntry* EntryOf(ControllerType type) {
  const auto index = static_cast<size_t>(type);
  return index < kTypeEntries.size() ? &kTypeEntries[index] : nullptr;
}

}  // namespace

std::span<const ControllerType> ControllerTypes() {
  return kTypes;
}

std::string_view ControllerTypeName(ControllerType type) {
  const TypeEntry* entry = EntryOf(type);
  return entry != nullptr ? entry->name : std::string_view{};
}

std::string_view ControllerTypeTitle(ControllerType type) {
  const TypeEntry* entry = EntryOf(type);
  return entry != nullptr ? entry->title : std::string_view{};
}

std::optional<ControllerType> FindControllerType(std::string_view name) {
  for (const TypeEntry& entry : kTypeEntries) {
    if (entry.name == name) return entry.type;
  }
  return std::nullopt;
}

std::unique_ptr<Controller> CreateController(ControllerType type) {
  const TypeEntry* entry = EntryOf(type);
  return entry != nullptr ? entry->create() : nullptr;
}

bool HasSpinner(ControllerType type) {
  const TypeEntry* entry = EntryOf(type);
  return entry != nullptr && entry->spinner;
}

void ChooseControllerType(std::array<ControllerType, 2>& types, int port, ControllerType type) {
  if ((port != 0 && port != 1) || EntryOf(type) == nullptr) return;
  const int other = 1 - port;
  if (type == ControllerType::Roller) {
    types[other] = ControllerType::Roller;
  } else if (types[port] == ControllerType::Roller && types[other] == ControllerType::Roller) {
    types[other] = ControllerType::Hand;
  }
  types[port] = type;
}
