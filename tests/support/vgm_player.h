// SPDX-License-Identifier: MIT
// A VGM player of our own for the tests: plays a file's SN76489 (0x50) and AY-3-8910 (0xA0)
// writes through our chips and mix at their sample places, turned back into CPU cycles of
// the SN76489's clock, and returns the mix's samples at `outputRate`. The header's clocks
// and data offset are read as the format places them; any command but the waits, the two
// chips' writes and the end stops the playing (these tests' files hold no other).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/sound/ay8910.h"
#include "core/sound/sound_generator.h"
#include "core/sound/sound_mix.h"

struct VgmPlayback {
  std::vector<int16_t> samples;
  uint32_t consoleClock = 0;
  uint32_t moduleClock = 0;
  uint64_t totalSamples = 0;   // the header's
  uint64_t waitedSamples = 0;  // what the waits add up to
  uint32_t consoleWrites = 0;
  uint32_t moduleWrites = 0;
  bool ended = false;  // 0x66 reached
  std::string problem;
};

inline uint32_t VgmRead32(const std::vector<uint8_t>& file, size_t at) {
  if (at + 4 > file.size()) return 0;
  return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
         uint32_t{file[at + 3]} << 24;
}

inline VgmPlayback PlayVgm(const std::vector<uint8_t>& file, uint32_t outputRate) {
  VgmPlayback result;
  if (file.size() < 0x40 || file[0] != 'V' || file[1] != 'g' || file[2] != 'm' || file[3] != ' ') {
    result.problem = "not a VGM file";
    return result;
  }
  result.consoleClock = VgmRead32(file, 0x0C);
  result.totalSamples = VgmRead32(file, 0x18);
  result.moduleClock = VgmRead32(file, 0x74);
  const uint32_t dataOffset = VgmRead32(file, 0x34);
  size_t at = dataOffset == 0 ? 0x40 : 0x34 + size_t{dataOffset};
  if (result.consoleClock == 0) {
    result.problem = "no SN76489 clock";
    return result;
  }

  uint32_t counter = 0;
  SoundGenerator console;
  Ay8910 module;
  SoundMix mix(console, module, &counter);
  mix.SetClock(result.consoleClock);
  mix.SetOutputRate(outputRate);
  mix.SetSoundOn(1);
  uint64_t sample = 0;
  const auto wait = [&](uint64_t count) {
    sample += count;
    counter = static_cast<uint32_t>(sample * result.consoleClock / 44100);
    mix.EndFrame(counter);
    mix.TakeSamples(result.samples);
  };
  while (at < file.size()) {
    const uint8_t command = file[at];
    if (command == 0x66) {
      result.ended = true;
      break;
    }
    if (command == 0x50 && at + 1 < file.size()) {
      console.WritePort(0xFF, file[at + 1]);
      ++result.consoleWrites;
      at += 2;
    } else if (command == 0xA0 && at + 2 < file.size()) {
      module.WritePort(Ay8910::kAddressPort, file[at + 1]);
      module.WritePort(Ay8910::kWritePort, file[at + 2]);
      ++result.moduleWrites;
      at += 3;
    } else if (command == 0x61 && at + 2 < file.size()) {
      wait(uint32_t{file[at + 1]} | uint32_t{file[at + 2]} << 8);
      at += 3;
    } else if (command == 0x62 || command == 0x63) {
      wait(command == 0x62 ? 735 : 882);
      at += 1;
    } else if ((command & 0xF0) == 0x70) {
      wait((command & 0x0F) + 1u);
      at += 1;
    } else {
      result.problem = "command " + std::to_string(command) + " at " + std::to_string(at);
      break;
    }
  }
  result.waitedSamples = sample;
  return result;
}
