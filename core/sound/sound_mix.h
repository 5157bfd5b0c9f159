// SPDX-License-Identifier: MIT
// The machine's sound: both chips' steps through one band-limited buffer, a DC blocker as
// the console's AC-coupled output has (one pole at kHighPassHz), the master level and the
// sound switch, into mono 16-bit samples at the output rate, frame by frame in emulated
// time. The chips stand at the levels the reference mixes them at (sound_levels.h), with
// headroom: all seven channels at full volume reach no rail at any master level.
//
// It is also the user interface's SoundControl over both chips: sound is available once an
// output rate is set; channels 0-3 are the console chip's (tones 0-2, noise), kModuleTones
// and kModuleNoise the module chip's tones and noise.
//
// Threads: the thread that runs the machine; the SoundControl calls under its lock, between
// slices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bus/state_stream.h"
#include "core/sound/ay8910.h"
#include "core/sound/band_limited_buffer.h"
#include "core/sound/sound_control.h"
#include "core/sound/sound_generator.h"

class SoundMix final : public SoundControl {
 public:
  static constexpr StateSection kStateSection{"SND ", "the sound output's state"};
  static constexpr int kMaxVolumeLevel = 28;
  static constexpr double kHighPassHz = 5.0;

  // Connects both chips to `cycleCounter` (the CPU's) and to the buffer. None is owned.
  SoundMix(SoundGenerator& console, Ay8910& module, const uint32_t* cycleCounter);
  SoundMix(const SoundMix&) = delete;
  SoundMix& operator=(const SoundMix&) = delete;

  // The CPU's clock (the region's) and the output rate (0: no samples, the chips still run);
  // each starts the output afresh (a new clock drops the steps not yet handed out).
  void SetClock(uint32_t cpuClock);
  void SetOutputRate(uint32_t rate);
  uint32_t GetOutputRate() const { return buffer.GetRate(); }

  // Runs both chips up to `cycle` and appends the samples completed before it to the queue.
  void EndFrame(uint32_t cycle);
  // The CPU's counter jumped to `cycle` (a reset): the frame and the chips go on from there.
  void Rebase(uint32_t cycle);
  // Moves the queued samples to the end of `out`; returns how many.
  size_t TakeSamples(std::vector<int16_t>& out);
  size_t GetQueuedSamples() const { return queue.size(); }

  // SoundControl
  int IsSoundAvailable() override { return buffer.GetRate() != 0 ? 1 : 0; }
  int SetSoundOn(int on) override;
  int SetVolumeLevel(int level) override;
  int SetChannelEnabled(int channel, int enabled) override;
  int IsSoundOn() const { return soundOn ? 1 : 0; }
  int GetVolumeLevel() const { return volumeLevel; }
  int IsChannelEnabled(int channel) const;

  // The output's part of the machine state (after both chips'): the buffer's frame and the
  // steps not yet handed out, the DC blocker. A state without it (earlier formats) starts
  // the output afresh: what the chips put out now, with nothing owed and no step.
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);
  void StartAfresh();

 private:
  void ApplyRates();

  SoundGenerator& console;
  Ay8910& module;
  const uint32_t* counter;
  BandLimitedBuffer buffer;
  uint32_t cpuClock = 1;
  uint32_t outputRate = 0;
  bool soundOn = false;
  int volumeLevel = 0;
  double gain = 1;
  double highPassPole = 0;
  // The DC blocker: its last input and output, in 16-bit steps.
  double lastIn = 0;
  double lastOut = 0;
  std::vector<int64_t> sums;
  std::vector<int16_t> queue;
};
