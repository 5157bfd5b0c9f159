// SPDX-License-Identifier: MIT
#include "frontends/desktop/run_ahead.h"

#include <algorithm>
#include <string>

#include "core/session/emulation_session.h"
#include "host/audio/vgm_recorder.h"

void RunAhead::SetFrames(int count) {
  frames.store(std::clamp(count, 0, kMaxFrames));
}

bool RunAhead::Run(EmulationSession& session, VgmRecorder* music) {
  const int count = frames.load();
  if (count == 0) return false;
  // Grown only when the machine's bound grows (another cartridge): no allocation a frame.
  const size_t bound = session.GetStateSizeBound();
  if (state.size() < bound) state.resize(bound);
  // No time of saving: the state never leaves here.
  const size_t size = session.SaveStateInto(state, 0);
  if (size == 0) return false;
  if (music != nullptr) music->Pause();
  target = count;
  framesAhead = 0;
  ahead = true;
  for (int frame = 0; frame < count; ++frame) session.RunFrame();
  ahead = false;
  dropped.clear();
  session.TakeAudio(dropped);
  const bool back = session.LoadState(state.data(), size);
  if (music != nullptr) music->Resume();
  ++runs;
  return back;
}
