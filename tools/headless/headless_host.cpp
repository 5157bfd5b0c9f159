#include "tools/headless/headless_host.h"

#include <fstream>

#include "tools/headless/frame_capture.h"
#include "tools/headless/media_files.h"

void HeadlessRunner::Host::AttachTo(ConsoleMachine& machine, bool withAudio) {
  if (!withAudio) return;
  mixer = std::make_unique<Mixer>(static_cast<int>(kAudioRate));
  machine.GetSoundGenerator().SetAudioOutput(mixer.get());
}
// Script inputs are numbered as the key map's entries.
static_assert(static_cast<int>(ScriptInput::Right) + 1 == kKeyMapEntries);

// The script presses the key the controller's default key map assigns to the input, so
// the run goes through the same polling as the desktop program.
void HeadlessRunner::Host::SetInput(int controller, ScriptInput scriptInput, bool down) {
  const KeyMapEntry& entry = input.keyMaps[controller & 1][static_cast<size_t>(scriptInput)];
  keyboard.SetMappedKey(entry.keyCode, entry.keyData, down);
}

void HeadlessRunner::Host::PollInput(ConsoleMachine& machine) {
  input.PollInput(machine.GetControllers());
}
// Mixes as many samples as the emulated time has reached, so the recording keeps the
// console's own timing however fast the run is.
void HeadlessRunner::Host::AfterSlice(uint32_t cycles) {
  if (!mixer) return;
  cyclesSoFar += cycles;
  const uint64_t due = cyclesSoFar * kAudioRate / ConsoleMachine::kCpuClock;
  if (due <= samples.size()) return;
  const size_t count = static_cast<size_t>(due - samples.size());
  const size_t at = samples.size();
  samples.resize(at + count);
  mixer->Render(samples.data() + at, count);
}

bool HeadlessRunner::Host::WriteScreenshot(ConsoleMachine& machine, int depth,
                                           const std::string& path) {
  const RgbFrame frame = CaptureFrame(machine.GetVideoDisplay(), depth);
  return frame.width > 0 && WritePngRgb(path, frame.width, frame.height, frame.rgb);
}

bool HeadlessRunner::Host::WriteVram(ConsoleMachine& machine, const std::string& path) {
  const auto& vram = machine.GetVideoProcessor().GetVram();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(vram.data()), static_cast<std::streamsize>(vram.size()));
  out.close();
  return static_cast<bool>(out);
}

bool HeadlessRunner::Host::WriteAudio(const std::string& path) {
  return WriteWavMono16(path, static_cast<int>(kAudioRate), samples);
}
