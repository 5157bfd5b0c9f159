// SPDX-License-Identifier: MIT
// Scriptable keyboard and joysticks for the polling tests.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "host/input/host_input.h"

// Answers key and joystick queries from containers that a test fills in, and records the asking.
// Each key query is logged before the held set is consulted, so tests can check order and count as
// well as results. A joystick call fails when its number has no entry or the entry's failure flag
// is set.
class FakeKeys : public KeyStateSource {
 public:
  int GetKeyState(int32_t keyCode) override {
    queries.push_back(keyCode);
    // An empty result stands for both an absent variable and a refused value.
    return held.count(keyCode) ? 0x8000 : 0;
  }

  std::set<int32_t> held;
  std::vector<int32_t> queries;
};

class FakeJoysticks : public JoystickHost {
 public:
  struct Device {
    JoystickCaps caps{0, 1000, 0, 1000, 4};
    JoystickPosition position{500, 500, 0};
    bool capsFail = false;
    bool readFails = false;
  };

  void Refresh() override { ++refreshes; }
  // One past the highest number, gaps included: a lone device 7 gives 8.
  int GetDeviceCount() override { return devices.empty() ? 0 : devices.rbegin()->first + 1; }
  bool GetCaps(int32_t joystick, JoystickCaps& caps) override {
    ++calls;
    auto it = devices.find(joystick);
    if (it == devices.end() || it->second.capsFail) return false;
    caps = it->second.caps;
    return true;
  }
  bool GetPosition(int32_t joystick, JoystickPosition& position) override {
    ++calls;
    auto it = devices.find(joystick);
    if (it == devices.end()) return false;
    if (it->second.readFails) {
      position = {123, 456, 0xFFFFFFFF};  // a careless driver scribbles and still fails
      return false;
    }
    position = it->second.position;
    return true;
  }

  std::map<int32_t, Device> devices;
  int refreshes = 0;
  int calls = 0;
};
