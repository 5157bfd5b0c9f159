// SPDX-License-Identifier: MIT
// libFuzzer entry: the headless runner's input script. Whatever the text, the parse ends
// with events the runner can apply (in frame order, controllers 0 and 1, each with its line,
// pulses within their bound) or with an error that names the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontends/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const InputScript script = ParseInputScript(text);
  if (!script.error.empty()) {
    if (script.error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  int lastLine = 0;
  uint32_t lastFrame = 0;
  for (const InputEvent& event : script.events) {
    if (event.frame < lastFrame || event.controller < 0 || event.controller > 1 || event.line < 1 ||
        static_cast<size_t>(event.line) > size) {
      std::abort();
    }
    for (const int32_t pulses : event.pulses) {
      if (pulses < -kMaxScriptPulses || pulses > kMaxScriptPulses) std::abort();
    }
    // File order within a frame.
    if (event.frame == lastFrame && event.line <= lastLine && lastLine != 0) std::abort();
    lastFrame = event.frame;
    lastLine = event.line;
  }
  return 0;
}
