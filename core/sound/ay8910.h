// SPDX-License-Identifier: MIT
// The Super Game Module's AY-3-8910 sound chip, clocked at half the CPU's clock (1.7897725
// MHz on the NTSC console): three square-wave tone channels, a noise generator, the mixer
// register that switches tone and noise per channel, an envelope generator with its 16
// shapes and 16 logarithmic volume steps.
//
// Ports: 0x50 (write) latches the register address, 0x51 (write) writes the latched
// register, 0x52 (read) reads it back with its unused bits 0. As on the chip, an address
// byte with any of bits 4-7 set selects no register: writes are then ignored and reads give
// 0xFF, as they do before the first address after a reset. Without the module (SetPresent
// false) the ports behave as on a bare console: reads 0xFF, writes ignored.
//
// The chip runs in emulated time, as the console's generator does: a write takes effect at
// the cycle of the access, and every change of a channel's output goes to the band-limited
// buffer as a step at its cycle. The counters step at the chip's clock / 8 (every 16 CPU
// cycles): a tone's output flips every `period` steps, the noise register shifts every
// 2 x `period` steps and the envelope every 2 x `period` steps (16 steps a cycle); a period
// of 0 counts as 1, and a counter past a shortened period flips at once. A tone above half
// the output rate is heard as its mean, half the level. The three channels add linearly
// (unipolar, as the chip's outputs; the mix takes the DC out). Counters whose steps cannot
// be heard (a tone switched off or silent, noise no channel takes, an envelope no channel
// follows) count on without making steps.
//
// Not emulated: the two I/O ports (R14/R15 read back what was written; nothing is wired to
// them on the module) and the analogue mixing of the channels.
//
// The user's switches silence the tones (and a channel that plays its level alone) or the
// noise; they are settings, not state.
//
// Threads: the thread that runs the machine (the user interface's switches under its lock).
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/sound/chip_ticks.h"

class BandLimitedBuffer;

class Ay8910 : public PortDevice {
 public:
  static constexpr StateSection kStateSection{"AY  ", "the module sound chip's state"};
  static constexpr uint8_t kAddressPort = 0x50;
  static constexpr uint8_t kWritePort = 0x51;
  static constexpr uint8_t kReadPort = 0x52;
  static constexpr std::array<PortRange, 2> kPorts = {
      {{kAddressPort, 2, PortDirection::Out}, {kReadPort, 1, PortDirection::In}}};
  static constexpr std::array<uint8_t, 16> kRegisterMask = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F,
                                                            0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF,
                                                            0xFF, 0x0F, 0xFF, 0xFF};
  // CPU cycles per counter step: the chip's clock is the CPU's / 2, its divider 8.
  static constexpr uint32_t kCyclesPerTick = ChipTicks::kCyclesPerTick;
  // Output of one channel per volume step, relative to step 15: the chip's logarithmic
  // steps as MAME's model of the chip plays them (measured from its recordings).
  static constexpr std::array<double, 16> kLevels = {
      0.0,     0.01351, 0.01758, 0.02294, 0.03127, 0.04348, 0.05846, 0.09510,
      0.11748, 0.19241, 0.26623, 0.35374, 0.47252, 0.59870, 0.79241, 1.0};
  // The same in the mix's units.
  static const std::array<int32_t, 16> kLevelUnits;

  Ay8910();
  Ay8910(const Ay8910&) = delete;
  Ay8910& operator=(const Ay8910&) = delete;

  // PortDevice
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  // All registers 0 and none selected, the counters cleared, the envelope finished, the
  // noise register at its start value.
  void Reset() override;

  // As SoundGenerator's.
  void Connect(const uint32_t* cycleCounter, BandLimitedBuffer* output);
  void RunTo(uint32_t cycle);
  void Rebase(uint32_t cycle) { ticks.lastCycle = cycle; }
  void Refresh();
  void SetSteadyPeriod(uint16_t period);

  // Plugs the module in or out; unplugging also resets the chip, so it falls silent.
  void SetPresent(bool on);
  bool IsPresent() const { return present; }

  // The user's switches: the tones (and the channels that play their level alone), and the
  // noise. Each returns its previous value.
  int SetTonesEnabled(int enabled);
  int SetNoiseEnabled(int enabled);
  int AreTonesEnabled() const { return tonesEnabled; }
  int IsNoiseEnabled() const { return noiseEnabled; }

  // The register as the CPU reads it back (masked), whether or not it is selected.
  uint8_t GetRegister(int index) const { return registers[index & 15]; }
  // The latched register, or -1 when none is selected.
  int GetSelectedRegister() const { return selected ? latch : -1; }
  // What the channels put out now, in the mix's units.
  int64_t GetOutput() const;
  uint32_t GetNoiseShift() const { return noiseShift; }

  // The chip's part of the machine state, its counters included (ay8910_state.cpp). A
  // state of the earlier layout (a synthesis of the output's own) loads the registers, the
  // counters starting afresh.
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in, bool earlierLayout = false);

 private:
  uint32_t TonePeriod(int channel) const;
  uint32_t NoisePeriod() const;
  uint32_t EnvelopePeriod() const;
  bool ToneOn(int channel) const { return (registers[7] >> channel & 1) == 0; }
  bool NoiseOn(int channel) const { return (registers[7] >> (channel + 3) & 1) == 0; }
  bool UsesEnvelope(int channel) const { return (registers[8 + channel] & 0x10) != 0; }
  bool IsSteady(int channel) const { return TonePeriod(channel) <= steadyPeriod; }
  // Which counters' steps can change the output (bit 0-2 tones, 3 noise, 4 envelope).
  uint8_t HeardCounters() const;
  int EnvelopeStep() const;
  void AdvanceEnvelope(uint32_t steps);
  void StepQuietly(uint32_t steps, uint8_t heard);
  // Counters past a period shortened by a write flip now.
  void CatchUpPeriods();
  void UpdateOutputs(uint32_t cycle);
  int32_t ChannelLevel(int channel) const;
  void ClearCounters();

  std::array<uint8_t, 16> registers{};
  uint8_t latch = 0;
  bool selected = false;
  bool present = true;
  int tonesEnabled = 1;
  int noiseEnabled = 1;

  // The counters: steps since each last flipped, shifted or stepped.
  std::array<uint16_t, 3> toneElapsed{};
  uint8_t toneHigh = 0;  // bit per channel
  uint16_t noiseElapsed = 0;
  uint32_t noiseShift = 1;
  uint32_t envelopeElapsed = 0;
  uint8_t envelopePosition = 16;  // steps since the restart; 16+ after the first cycle
  bool envelopeHolding = true;
  ChipTicks ticks;
  uint16_t steadyPeriod = 0;

  std::array<int32_t, 3> sent{};
  const uint32_t* clock = nullptr;
  BandLimitedBuffer* out = nullptr;
};
