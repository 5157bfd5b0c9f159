// SPDX-License-Identifier: MIT
// What the libretro core's tests share: the cartridges they run, the headless runner's
// picture to compare with, and the edits they make to state images.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/headless/headless_runner.h"
#include "tests/frontends/libretro/test_front_end.h"

inline const std::string kRomDir = std::string(ZW_TESTDATA_DIR) + "/roms/";
inline const std::string kBootRom = std::string(ZW_BIN_DIR) + "/COLECO.ROM";
inline const std::string kExample = kRomDir + "cvbasic_example.rom";
inline const std::string kControllerRom = kRomDir + "cvbasic_controller.rom";

// The headless runner's picture at the boundary of period `frames`, with an input script
// and these controllers plugged.
RgbFrame HeadlessFrame(const std::string& rom, uint32_t frames, const std::string& script = "",
                       std::array<ControllerType, 2> controllers = {ControllerType::Hand,
                                                                    ControllerType::Hand});

// Pixels of `frame` that differ from `expected`; more than it has when the sizes differ.
size_t DifferingPixels(const Frame& frame, const RgbFrame& expected);

// `count` bytes of `value`, little-endian, at `at`.
void Put(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int count);

// Where a state image ends in a front end's buffer, as its header announces it.
size_t ImageEnd(const std::vector<uint8_t>& state);

// The checksum made right again after an edit, as a forger would: every byte but its own, up
// to `end`.
void Reseal(std::vector<uint8_t>& image, size_t end);
