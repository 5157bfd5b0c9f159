// A source that synthesises its own samples, mixed by the audio output after its voices:
// the Super Game Module's sound chip. The output calls it on its rendering thread.
#pragma once

#include <cstddef>

class AudioStream {
 public:
  virtual ~AudioStream() = default;

  // Adds the next `frames` mono frames at `sampleRate` frames per second into `mix` (full
  // scale is +-1). Runs on the rendering thread with the output's lock held: it must not
  // wait for other threads or call back into the output.
  virtual void MixInto(float* mix, size_t frames, int sampleRate) = 0;
};

// A stream's place in an output's mix: the stream is mixed while the link lives. A link may
// outlive its output; it then mixes nowhere.
class AudioStreamLink {
 public:
  virtual ~AudioStreamLink() = default;
};
