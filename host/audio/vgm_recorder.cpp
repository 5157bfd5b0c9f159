// SPDX-License-Identifier: MIT
#include "host/audio/vgm_recorder.h"

#include <algorithm>

#include "core/machine/console_machine.h"
#include "host/state/state_file.h"

namespace {

// Turns the sound mix's calls into a growing command list and builds a file from it on demand.
// OnSoundTime adds up CPU cycles, Position converts the total to samples, and OnSoundWrite has
// WaitTo emit the waits up to there before it appends the write. Time since the last write is
// therefore held only as the gap between written and Position, which ToFile closes on a copy. Stop
// and Pause detach from the mix but leave the commands alone.
constexpr uint8_t kConsoleWrite = 0x50;
constexpr uint8_t kModuleWrite = 0xA0;
constexpr uint8_t kWait = 0x61;
constexpr uint8_t kWaitNtscFrame = 0x62;  // 735 samples
constexpr uint8_t kWaitPalFrame = 0x63;   // 882 samples
constexpr uint8_t kWaitShort = 0x70;      // 0x7n: n + 1 samples
constexpr uint8_t kEnd = 0x66;

// Lowest byte first: 0x151 becomes 51 01 00 00. The file must already reach at + 4.
void Put32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

VgmRecorder::~VgmRecorder() {
  // This calls into the mix, so a mix still attached must outlive the recorder.
  Stop();
}

void VgmRecorder::Start(ConsoleMachine& machine) {
  Stop();
  mix = &machine.GetSoundMix();
  // At least 1, since Position divides by it.
  cpuClock = std::max<uint32_t>(machine.GetCpuClock(), 1);
  frameRate = machine.GetDefaultNmiFrequency();
  module = machine.IsSuperGameModulePresent();
  cycles = 0;
  written = 0;
  commands.clear();
  mix->SetRecorder(this);
  mix->RecordRegisters();
}

void VgmRecorder::Stop() {
  if (mix != nullptr) mix->SetRecorder(nullptr);
  mix = nullptr;
  // Cleared too, so that a later Resume cannot attach a stopped recording again.
  paused = nullptr;
}

void VgmRecorder::Pause() {
  if (mix == nullptr) return;
  mix->SetRecorder(nullptr);
  // mix stays set, so IsRecording still holds and Stop can still detach.
  paused = mix;
}

void VgmRecorder::Resume() {
  if (paused == nullptr) return;
  paused->SetRecorder(this);
  paused = nullptr;
}

uint64_t VgmRecorder::Position() const {
  // Taken from the running total, so rounding does not pile up: at 3,579,545 Hz five steps of 100
  // cycles make 6 samples, where five steps rounded singly would make 5.
  return cycles * kSampleRate / cpuClock;
}

void VgmRecorder::OnSoundTime(uint32_t cycle) {
  // Unsigned, so a counter that wraps still works: from 0xFFFFFFF0 to 0x10 is 32 cycles.
  const uint32_t elapsed = cycle - lastCycle;
  // A counter that went back without a jump: take the time from here.
  if (static_cast<int32_t>(elapsed) > 0) cycles += elapsed;
  lastCycle = cycle;
}

void VgmRecorder::OnSoundWrite(Chip chip, uint8_t reg, uint8_t value, uint32_t cycle) {
  OnSoundTime(cycle);
  WaitTo(Position());
  if (chip == Chip::Console) {
    commands.insert(commands.end(), {kConsoleWrite, value});
  } else {
    module = true;
    commands.insert(commands.end(), {kModuleWrite, reg, value});
  }
}

void VgmRecorder::WaitTo(uint64_t sample) {
  while (written < sample) {
    const uint64_t left = sample - written;
    uint32_t step = 0;
    if (left == 735 || left == 882) {
      commands.push_back(left == 735 ? kWaitNtscFrame : kWaitPalFrame);
      step = static_cast<uint32_t>(left);
    } else if (left <= 16) {
      step = static_cast<uint32_t>(left);
      commands.push_back(static_cast<uint8_t>(kWaitShort + step - 1));
    } else {
      // One wait holds 16 bits: 70,000 samples become 65,535 and, the next time round, 4,465.
      step = static_cast<uint32_t>(std::min<uint64_t>(left, 0xFFFF));
      commands.insert(commands.end(),
                      {kWait, static_cast<uint8_t>(step), static_cast<uint8_t>(step >> 8)});
    }
    written += step;
  }
}

std::vector<uint8_t> VgmRecorder::ToFile() const {
  // The end's wait on a copy, so that a recording goes on after a save.
  VgmRecorder tail;
  tail.written = written;
  tail.WaitTo(Position());
  // Sized once and copied into: GCC 12 takes inserts after the header for overruns.
  std::vector<uint8_t> file(kHeaderSize + commands.size() + tail.commands.size() + 1, 0);
  auto at = std::copy(commands.begin(), commands.end(), file.begin() + kHeaderSize);
  at = std::copy(tail.commands.begin(), tail.commands.end(), at);
  *at = kEnd;
  file[0] = 'V';
  file[1] = 'g';
  file[2] = 'm';
  file[3] = ' ';
  Put32(file, 0x04, static_cast<uint32_t>(file.size() - 0x04));
  Put32(file, 0x08, 0x151);
  Put32(file, 0x0C, cpuClock);
  Put32(file, 0x18, static_cast<uint32_t>(std::min<uint64_t>(Position(), UINT32_MAX)));
  Put32(file, 0x24, frameRate);
  file[0x28] = 0x03;  // feedback from the register's two lowest bits
  file[0x29] = 0x00;
  file[0x2A] = 15;    // its width
  file[0x2B] = 0x05;  // period 0 is 0x400; no stereo
  // An offset counted from its own field: 0x80 - 0x34 stores 0x4C.
  Put32(file, 0x34, kHeaderSize - 0x34);
  if (module) {
    Put32(file, 0x74, cpuClock / 2);
    file[0x78] = 0x00;  // AY8910
    file[0x79] = 0x01;  // its usual output
  }
  return file;
}

bool VgmRecorder::Save(const std::string& path, std::string* problem) const {
  const std::vector<uint8_t> file = ToFile();
  return WriteFileAtomically(path, file.data(), file.size(), problem);
}
