// SPDX-License-Identifier: MIT
// The machine state: the CPU's, the memory map's and the chips' sections and the
// scheduler's place in the NMI period, in that order.
#include "core/bus/state_stream.h"

namespace {

constexpr StateSection kSchedulerSection{"SCHD", "the scheduler's state"};

}  // namespace
#include "core/machine/console_machine.h"

std::vector<uint8_t> ConsoleMachine::SaveState() const {
  // The RAMs and VRAM, and a little for everything else.
  StateWriter out(ConsoleMemory::kRamSize + ConsoleMemory::kModuleLowerSize +
                  ConsoleMemory::kModuleUpperSize + VideoProcessor::kVramSize + 1024);
  if (!SaveState(out)) return {};
  return out.Take();
}

bool ConsoleMachine::SaveState(StateWriter& out) const {
  if (initialized == 0) return false;
  cpu.SaveState(out);
  memory.SaveState(out);
  video.SaveState(out);
  sound.SaveState(out);
  ay.SaveState(out);
  soundMix.SaveState(out);
  controllers.SaveState(out);
  out.Begin(kSchedulerSection);
  out.U32(GetCyclesLeft());
  out.End();
  video.SaveRaster(out, cpu.GetCycleCounter());
  return true;
}

bool ConsoleMachine::ReadState(StateReader& in, bool earlierSound) {
  cpu.LoadState(in);
  memory.LoadState(in);
  video.LoadState(in);
  sound.LoadState(in, earlierSound);
  ay.LoadState(in, earlierSound);
  if (!earlierSound) {
    soundMix.LoadState(in);
  } else if (in.Applying()) {
    soundMix.StartAfresh();
  }
  controllers.LoadState(in);
  if (in.Begin(kSchedulerSection)) {
    const uint32_t left = in.U32();
    // A period left from a slower frequency would run as one long frame here.
    const uint32_t longest = GetLongestPeriod();
    in.Check(left <= longest, "the NMI period left (" + std::to_string(left) +
                                  " cycles) is longer than the periods this machine runs (" +
                                  std::to_string(longest) + " cycles)");
    if (in.End() && in.Applying()) {
      nextBoundary = cpu.GetCycleCounter() + left;
      timerLeft = left;
      // Dynamic mode measures the speed from here on.
      measurementBase = cpu.GetCycleCounter();
    }
  }
  // States from before the raster was kept have none: the frame is taken to end at the
  // next boundary.
  if (in.Ok() && !in.AtEnd()) {
    video.LoadRaster(in, cpu.GetCycleCounter());
  } else if (in.Applying()) {
    video.StartRaster(nextBoundary - video.GetTiming().resetToFlag);
  }
  if (in.Ok() && !in.AtEnd()) in.Fail("there are bytes after the state's last section");
  return in.Ok();
}

bool ConsoleMachine::LoadState(const uint8_t* data, size_t size, std::string* problem,
                               bool earlierSound) {
  std::string why = initialized == 0 ? "the machine is not set up" : "";
  if (why.empty()) {
    StateReader check(data, size, false);
    if (ReadState(check, earlierSound)) {
      StateReader apply(data, size, true);
      ReadState(apply, earlierSound);
    }
    why = check.Problem();
  }
  if (problem != nullptr) *problem = why;
  return why.empty();
}
