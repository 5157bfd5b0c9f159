// SPDX-License-Identifier: MIT
// The console's SN76489A sound generator on output ports 0xE0-0xFF (the port number is not
// decoded), clocked with the CPU (3,579,545 Hz on the NTSC console). Three tone channels and
// one noise channel; every counter steps once per 16 clock cycles, as the chip's divider
// does.
//
// The chip runs in emulated time: a register write takes effect at the cycle of the access
// (the CPU's counter, which the CPU sets for a port access), and every change of a
// channel's output goes to the band-limited buffer as a step at the cycle it happens. A
// tone channel's output flips each time its counter has counted its period (0 counts as
// 0x400); a square above half the output rate is heard as its mean (half its level), as
// the output stage averages it. The noise channel shifts its register (see NoiseRegister)
// every 512, 1024 or 2048 cycles, or every two periods of tone channel 2 (its own counter);
// every write to the noise register starts the register afresh. The output is the chip's:
// a channel is at its level or at 0 (unipolar); the mix takes the DC out.
//
// READY: the chip takes 32 clock cycles to take a byte and holds READY low meanwhile, which
// the console wires to the Z80's WAIT; the machine has the CPU wait kWriteWait cycles in
// every output to these ports (Z80Cpu::SetOutputWait).
//
// The user's channel switches silence a channel's output; they are settings, not state.
//
// Threads: the thread that runs the machine (the user interface's switches under its lock).
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/sound/chip_ticks.h"
#include "core/sound/noise_register.h"

class BandLimitedBuffer;

class SoundGenerator : public PortDevice {
 public:
  static constexpr StateSection kStateSection{"PSG ", "the sound generator's state"};
  static constexpr std::array<PortRange, 1> kPorts = {{{0xE0, 32, PortDirection::Out}}};
  static constexpr int kChannels = 4;  // 0-2 tones, 3 noise
  static constexpr int kNoiseChannel = 3;
  static constexpr int kNoiseRegister = 6;  // as the command bits 4-6 number them
  // Clock cycles per step of the counters.
  static constexpr uint32_t kCyclesPerTick = ChipTicks::kCyclesPerTick;
  // Clock cycles READY stays low after a write (MAME's sn76496.cpp: a ready timer of
  // clock / (4 x the divider of 8)).
  static constexpr uint8_t kWriteWait = 32;
  // Bits of the noise register.
  static constexpr uint8_t kWhiteNoise = 0x04;
  static constexpr uint8_t kShiftRateBits = 0x03;  // 3 = tone channel 2's rate
  // A channel's level for attenuation 0-15 (2 dB a step; 15 is silence), in the mix's units.
  static const std::array<int32_t, 16> kAttenuationLevel;

  SoundGenerator();
  SoundGenerator(const SoundGenerator&) = delete;
  SoundGenerator& operator=(const SoundGenerator&) = delete;

  // PortDevice
  int Attach(int port) override;
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  // Registers back to silence (attenuation 15, periods 0, noise 0); the counters run on.
  void Reset() override;

  // The CPU's cycle counter (the time of an access) and where the output's steps go; before
  // the first access. Neither is owned.
  void Connect(const uint32_t* cycleCounter, BandLimitedBuffer* output);
  // Runs the counters up to `cycle`, the output's steps with them.
  void RunTo(uint32_t cycle);
  // The counter stands at `cycle` now (after it jumped: a reset, a state loaded); run up to
  // the jump before.
  void Rebase(uint32_t cycle) { ticks.lastCycle = cycle; }
  // Steps for whatever the output should be now and is not (the switches after a load).
  void Refresh() {
    if (clock != nullptr) UpdateOutputs(*clock);
  }
  // Tone periods whose square is above half the output rate sound as their mean from now on:
  // up to `period`.
  void SetSteadyPeriod(uint16_t period);

  // Channels 0-2 are the tones, 3 the noise; a switched-off channel is silent. Returns the
  // previous value, 0 for a channel outside 0-3.
  int SetChannelEnabled(int channel, int enabled);
  int IsChannelEnabled(int channel) const;

  // The register data bytes (bit 7 clear) go to: 0, 2, 4 tone periods, 1, 3, 5, 7
  // attenuations, 6 noise.
  int GetLatchedRegister() const { return latchedRegister; }
  uint8_t GetAttenuation(int channel) const { return attenuation[channel & 3]; }
  uint16_t GetPeriod(int channel) const {
    return channel >= 0 && channel < 3 ? period[channel] : 0;
  }
  uint8_t GetNoise() const { return noise; }
  uint32_t GetNoiseBits() const { return noiseBits.Bits(); }
  uint8_t GetAttachedPort() const { return attachedPort; }
  // What the channels put out now, in the mix's units.
  int64_t GetOutput() const;

  // The chip's part of the machine state (sound_state.cpp). A state of the earlier layout
  // (the registers with the voices' places) loads its registers, the counters starting
  // afresh.
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in, bool earlierLayout = false);

 private:
  struct Tone {
    uint16_t count = 1;  // steps until the output flips
    uint8_t high = 0;
  };

  void WriteNoise(uint8_t value);
  // The noise's steps per shift.
  uint32_t NoisePeriod() const;
  // Counts `steps` counter steps on; emits nothing.
  void StepQuietly(uint32_t steps);
  // Each channel's output now, sent as the steps from what it was.
  void UpdateOutputs(uint32_t cycle);
  int32_t ChannelLevel(int channel) const;
  uint16_t EffectivePeriod(int channel) const {
    return period[channel] == 0 ? 0x400 : period[channel];
  }
  bool IsSteady(int channel) const { return EffectivePeriod(channel) <= steadyPeriod; }
  // Whether the channel's flips or shifts change what it puts out.
  bool IsHeard(int channel) const;

  uint8_t attachedPort = 0;
  int latchedRegister = 0;
  std::array<uint8_t, kChannels> attenuation{};
  std::array<uint16_t, 3> period{};
  std::array<int, kChannels> channelEnabled{1, 1, 1, 1};
  uint8_t noise = 0;

  // The counters.
  std::array<Tone, 3> tones{};
  uint32_t noiseCount = 1;
  NoiseRegister noiseBits{false};
  ChipTicks ticks;
  uint16_t steadyPeriod = 0;

  // What each channel has put out (the steps sent so far).
  std::array<int32_t, kChannels> sent{};
  const uint32_t* clock = nullptr;
  BandLimitedBuffer* out = nullptr;
};
