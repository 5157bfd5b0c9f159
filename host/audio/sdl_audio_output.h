// SPDX-License-Identifier: MIT
// The desktop program's sound output: one SDL audio device (mono, 16-bit) playing the
// machine's samples. The emulation thread queues each slice's samples as the machine made
// them; SDL's callback thread takes them through libsamplerate, whose ratio is nudged by
// how full the queue is (dynamic rate control): the emulation's real-time pace and the
// device's clock never quite agree, and without the nudge the queue would run dry or grow
// over the minutes. A queue far past its aim (after the host held the emulation up) drops
// its oldest samples.
//
// While muted (the window inactive, fast-forwarding, rewinding, paused, a dialog holding
// the emulation) the device plays silence and queued samples are dropped; afterwards it
// waits until the queue holds its aim again before it plays.
//
// Threads: Open, Close and SetMuted on the user-interface thread; Queue on the thread that
// runs the machine; the callback on SDL's. The counters may be read from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct SRC_STATE_tag;

class SdlAudioOutput {
 public:
  static constexpr int kDefaultSampleRate = 48000;
  // 10 ms at the default rate: a whole number of milliseconds, which SDL's dummy driver
  // (the tests', with no sound card) needs to keep anywhere near real time.
  static constexpr int kBufferFrames = 480;
  // The queue's aim, and how far the ratio may move from 1 to keep it there (a device's
  // clock a percent off is still followed). The fill is averaged over some 64 buffers
  // first, so that the slices' coming in turn does not wobble the pitch.
  static constexpr int kAimMs = 50;
  static constexpr double kMostRatioChange = 0.02;
  static constexpr double kFillSmoothing = 1.0 / 64;
  // Past this the oldest samples go.
  static constexpr int kMostMs = 250;

  explicit SdlAudioOutput(int sampleRate = kDefaultSampleRate);
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Starts SDL's audio subsystem and opens and starts the default device; true on success,
  // false when there is no usable device (the program then runs silently).
  bool Open();
  // Stops the callback and closes the device; the destructor does it too.
  void Close();
  bool IsOpen() const { return device != 0; }
  int GetSampleRate() const { return sampleRate; }
  // The device's buffer size in frames, once open.
  int GetBufferFrames() const { return bufferFrames; }

  // Appends the machine's samples (at GetSampleRate); dropped while muted.
  void Queue(const int16_t* samples, size_t count);
  void SetMuted(bool on);
  bool IsMuted() const { return muted.load(std::memory_order_relaxed); }

  // Frames the device has taken so far, and the times the queue ran dry while playing.
  uint64_t GetFramesPlayed() const { return framesPlayed.load(std::memory_order_relaxed); }
  uint64_t GetUnderruns() const { return underruns.load(std::memory_order_relaxed); }
  // The mean of the queue's fill, in milliseconds, over the callbacks since the last call
  // (0 when none came).
  double TakeMeanQueuedMs();

  // The callback's work: `frames` samples into `out` (public for the tests, which call it
  // without a device).
  void Pull(int16_t* out, size_t frames);

 private:
  const int sampleRate;
  uint32_t device = 0;
  bool subsystemStarted = false;
  int bufferFrames = 0;

  std::mutex mutex;
  std::vector<float> queue;  // from the front on, under `mutex`
  std::vector<float> resampled;
  SRC_STATE_tag* resampler = nullptr;
  bool playing = false;     // primed: the queue reached its aim since it last ran dry
  double smoothedFill = 0;  // samples, while playing
  double fillSum = 0;
  uint64_t fillCount = 0;
  std::atomic<bool> muted{false};
  std::atomic<uint64_t> framesPlayed{0};
  std::atomic<uint64_t> underruns{0};
};
