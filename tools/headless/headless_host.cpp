// PLACEHOLDER until the video, sound and input devices land.
#include "tools/headless/headless_host.h"

void HeadlessRunner::Host::AttachTo(ConsoleMachine&, bool) {}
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
void HeadlessRunner::Host::AfterSlice(uint32_t) {}
bool HeadlessRunner::Host::WriteScreenshot(ConsoleMachine&, int, const std::string&) {
  return false;
}
bool HeadlessRunner::Host::WriteVram(ConsoleMachine&, const std::string&) {
  return false;
}
bool HeadlessRunner::Host::WriteAudio(const std::string&) {
  return false;
}
