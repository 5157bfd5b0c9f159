// The Super Game Module's AY-3-8910 sound chip, clocked at 1.7897725 MHz: three square-wave
// tone channels, a noise generator, the mixer register that switches tone and noise per
// channel, an envelope generator with its 16 shapes and 16 logarithmic volume steps.
//
// Ports: 0x50 (write) latches the register address, 0x51 (write) writes the latched
// register, 0x52 (read) reads it back with its unused bits 0. As on the chip, an address
// byte with any of bits 4-7 set selects no register: writes are then ignored and reads give
// 0xFF, as they do before the first address after a reset. Without the module (SetPresent
// false) the ports behave as on a bare console: reads 0xFF, writes ignored.
//
// The sound is synthesised on the audio output's rendering thread (Ay8910Synth); this
// class keeps the registers the CPU sees. Not emulated: the two I/O ports (R14/R15 read
// back what was written; nothing is wired to them on the module) and the analogue mixing of
// the channels, which add linearly here.
//
// Threads: the port calls, Reset, SetPresent and Open come from the thread that owns the
// machine; SetSoundOn and SetVolumeLevel from the user interface's calls into the
// machine's sound control. None of them waits for the rendering thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/sound/audio_output.h"
#include "core/sound/ay8910_synth.h"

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

  Ay8910();
  Ay8910(const Ay8910&) = delete;
  Ay8910& operator=(const Ay8910&) = delete;

  // PortDevice
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  // All registers 0 and none selected.
  void Reset() override;

  // Mixes the chip's sound into `output` from now on, once; null (or an output that takes no
  // streams) leaves the chip silent.
  void Open(AudioOutput* output);
  // Plugs the module in or out; unplugging also resets the chip, so it falls silent.
  void SetPresent(bool on);
  bool IsPresent() const { return present; }

  void SetSoundOn(bool on) { synth->SetSoundOn(on); }
  void SetVolumeLevel(int level) { synth->SetVolumeLevel(level); }

  // The register as the CPU reads it back (masked), whether or not it is selected.
  uint8_t GetRegister(int index) const { return registers[index & 15]; }
  // The latched register, or -1 when none is selected.
  int GetSelectedRegister() const { return selected ? latch : -1; }
  bool IsOpen() const { return link != nullptr; }

  // The chip's part of the machine state, its synthesis included (ay8910_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

 private:
  std::shared_ptr<Ay8910Synth> synth;
  std::unique_ptr<StreamLink> link;
  std::array<uint8_t, 16> registers{};
  uint8_t latch = 0;
  bool selected = false;
  bool present = true;
};
