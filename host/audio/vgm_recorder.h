// SPDX-License-Identifier: MIT
// A recording of the machine's music as a VGM file, the sample-accurate log of sound-chip
// writes that chiptune players read: version 1.51, the console's SN76489A (clock at 0x0C;
// the noise's feedback 0x0003 over a 15-bit register at 0x28/0x2A, a period of 0 counting
// as 0x400, no stereo) and, when the module's chip was written to or the module is
// attached, the AY-3-8910 at half the CPU's clock (0x74, type 0x00 at 0x78). Every write
// (commands 0x50 and 0xA0) stands at its place in 44,100 Hz samples of emulated time
// (waits 0x61, 0x62, 0x63, 0x7n), the file ends with 0x66; no GD3 tag.
//
// A recording starts with both chips' registers as they stand, so that a player starts
// where the machine is; a reset or a state loaded while recording is followed by the
// registers it leaves, and the time runs on without a gap.
//
// Threads: Start and Stop under the machine's lock, between runs; the SoundRecorder calls
// on the thread that runs the machine; the rest by whoever holds the machine's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/sound/sound_recorder.h"

class ConsoleMachine;
class SoundMix;

class VgmRecorder final : public SoundRecorder {
 public:
  static constexpr uint32_t kSampleRate = 44100;
  static constexpr size_t kHeaderSize = 0x80;

  VgmRecorder() = default;
  ~VgmRecorder();
  VgmRecorder(const VgmRecorder&) = delete;
  VgmRecorder& operator=(const VgmRecorder&) = delete;

  // Attaches to the machine's sound and starts afresh from now.
  void Start(ConsoleMachine& machine);
  // Detaches; what was recorded stays, for ToFile.
  void Stop();
  bool IsRecording() const { return mix != nullptr; }
  // Detaches the machine for a while (run-ahead's frames, which are not heard) and attaches
  // it again, the time going on from where the machine is then.
  void Pause();
  void Resume();

  uint64_t GetSamples() const { return Position(); }
  // The file of what was recorded so far.
  std::vector<uint8_t> ToFile() const;
  // Written atomically (a temporary file renamed over `path`).
  bool Save(const std::string& path, std::string* problem) const;

  // SoundRecorder
  void OnSoundWrite(Chip chip, uint8_t reg, uint8_t value, uint32_t cycle) override;
  void OnSoundTime(uint32_t cycle) override;
  void OnSoundJump(uint32_t cycle) override { lastCycle = cycle; }

 private:
  uint64_t Position() const;
  void WaitTo(uint64_t sample);

  SoundMix* mix = nullptr;
  SoundMix* paused = nullptr;
  uint32_t cpuClock = 1;
  uint32_t frameRate = 60;
  bool module = false;
  uint32_t lastCycle = 0;
  uint64_t cycles = 0;   // emulated cycles since the start
  uint64_t written = 0;  // the samples the waits so far add up to
  std::vector<uint8_t> commands;
};
