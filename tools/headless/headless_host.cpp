// PLACEHOLDER until the video, sound and input devices land.
#include "tools/headless/headless_host.h"

void HeadlessRunner::Host::AttachTo(ConsoleMachine&, bool) {}
void HeadlessRunner::Host::SetInput(int, ScriptInput, bool) {}
void HeadlessRunner::Host::PollInput(ConsoleMachine&) {}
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
