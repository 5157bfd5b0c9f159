// SPDX-License-Identifier: MIT
// Run-ahead: each picture shown comes from one or two frames past the machine's real
// timeline, so that what a key does shows that much sooner. After a slice in which a real
// frame ended (its sound already taken for the device), the machine's state goes into a
// buffer reserved once, the machine runs `frames` frames ahead with the input as it is, the
// frame callback shows the last one's picture, their sound is dropped, and the state comes
// back: the real timeline goes on as if nothing had run, its sound unbroken. The cost is
// `frames` more frames and a state saved and loaded for every frame shown.
//
// Threads: SetFrames and GetFrames from any thread; the rest on the thread that runs the
// machine, under EmulationLock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class EmulationSession;
class VgmRecorder;

class RunAhead {
 public:
  static constexpr int kMaxFrames = 2;

  // 0 (off), 1 or 2; others are brought into that range.
  void SetFrames(int count);
  int GetFrames() const { return frames.load(); }

  // Inside the frames ahead: the frame callback shows only the last one's picture, and
  // counts none of them as the real timeline's.
  bool Ahead() const { return ahead; }
  // The frame callback's question while ahead: whether this frame's picture is the one to
  // show.
  bool OnFrameAhead() { return ++framesAhead == target; }

  // Runs ahead and back, between runs (the music's recording paused meanwhile); false when
  // the state could not be saved or taken back (the machine then runs on from wherever it
  // is, and no picture came from ahead).
  bool Run(EmulationSession& session, VgmRecorder* music);
  // Times it ran; the buffer's size.
  uint64_t Runs() const { return runs; }
  size_t BufferSize() const { return state.size(); }

 private:
  std::atomic<int> frames{0};
  int target = 0;
  int framesAhead = 0;
  bool ahead = false;
  uint64_t runs = 0;
  std::vector<uint8_t> state;
  std::vector<int16_t> dropped;
};
