// SPDX-License-Identifier: MIT
// States as earlier formats held them, made from a machine's payload of today, for the
// tests of their loading: the sound before it ran in emulated time (formats 1 and 2), the
// controllers before their types were kept (formats 1 to 3).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace earlier_states {

inline uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

// The machine's sections of `payload`, each as its tag and whole bytes.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> Sections(
    const std::vector<uint8_t>& payload) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> sections;
  for (size_t at = 0; at + 8 <= payload.size();) {
    const size_t length = Read32(&payload[at + 4]);
    sections.emplace_back(
        std::string(payload.begin() + at, payload.begin() + at + 4),
        std::vector<uint8_t>(payload.begin() + at, payload.begin() + at + 8 + length));
    at += 8 + length;
  }
  return sections;
}

inline std::vector<uint8_t> Section(const char* tag, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> bytes(tag, tag + 4);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// The machine's payload as formats 1 and 2 held the sound: the console chip's registers
// with no voices' places, the module chip's registers with its synthesis's counters at
// rest, and no output section.
inline std::vector<uint8_t> EarlierSoundLayout(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  for (const auto& [tag, bytes] : Sections(payload)) {
    if (tag == "SND ") continue;
    if (tag == "PSG ") {
      std::vector<uint8_t> body(bytes.begin() + 8, bytes.begin() + 8 + 12);  // the registers
      body.push_back(0);                                                     // no voices
      const std::vector<uint8_t> section = Section("PSG ", body);
      out.insert(out.end(), section.begin(), section.end());
    } else if (tag == "AY  ") {
      std::vector<uint8_t> body(bytes.begin() + 8, bytes.begin() + 8 + 19);  // the registers
      body.resize(body.size() + 2 + 24 + 1 + 8, 0);
      body.insert(body.end(), {1, 0, 0, 0});  // the noise register
      body.resize(body.size() + 8 + 4, 0);
      body.push_back(1);  // the envelope holding
      body.resize(body.size() + 8, 0);
      const std::vector<uint8_t> section = Section("AY  ", body);
      out.insert(out.end(), section.begin(), section.end());
    } else {
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

// The payload's controllers' section as formats 1 to 3 held it: the mode alone. Unchanged
// unless both ports hold hand controllers (type 0, with no part of their own), the only
// controllers those formats knew.
inline std::vector<uint8_t> EarlierControllersLayout(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  for (const auto& [tag, bytes] : Sections(payload)) {
    if (tag == "CTRL" && bytes.size() == 8 + 3 && bytes[9] == 0 && bytes[10] == 0) {
      const std::vector<uint8_t> section = Section("CTRL", {bytes[8]});
      out.insert(out.end(), section.begin(), section.end());
    } else {
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

// The payload without the sound's counters and output, which an earlier format starts
// afresh.
inline std::vector<uint8_t> WithoutSound(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  for (const auto& [tag, bytes] : Sections(payload)) {
    if (tag == "PSG " || tag == "AY  " || tag == "SND ") continue;
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace earlier_states
