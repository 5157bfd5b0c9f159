// A scripted audio output for the generator's tests: voices record what was done to them
// and can be told to report lost memory or failures.
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/audio_output.h"

struct FakeVoice : SoundVoice {
  std::string name;
  std::vector<std::string>* log = nullptr;
  VoiceDescription description;
  std::vector<uint8_t> format;  // copy of the format body it was made from
  std::vector<uint8_t> memory;

  bool playing = false;
  int32_t volume = 0;
  uint32_t rate = 0;      // 0 = never set
  uint32_t position = 0;  // bytes
  int plays = 0;
  int stops = 0;
  int restores = 0;
  int volumeCalls = 0;
  int frequencyCalls = 0;
  int positionCalls = 0;
  int unlocks = 0;

  // Scripted results, taken from the front; empty = success.
  std::deque<int32_t> playResults;
  std::deque<int32_t> restoreResults;
  bool lockFails = false;
  uint32_t lockSplit = 0;  // non-zero: Lock answers with two parts split there

  ~FakeVoice() override {
    if (log != nullptr) log->push_back("release " + name);
  }

  int32_t Play() override {
    ++plays;
    int32_t result = 0;
    if (!playResults.empty()) {
      result = playResults.front();
      playResults.pop_front();
    }
    if (result == 0) playing = true;
    return result;
  }
  int32_t Stop() override {
    ++stops;
    playing = false;
    return 0;
  }
  int32_t SetVolume(int32_t v) override {
    ++volumeCalls;
    volume = v;
    return 0;
  }
  int32_t SetFrequency(uint32_t r) override {
    ++frequencyCalls;
    rate = r;
    return 0;
  }
  int32_t SetPosition(uint32_t offset) override {
    ++positionCalls;
    position = offset;
    return 0;
  }
  int32_t Restore() override {
    ++restores;
    // The restored memory's contents are undefined.
    std::fill(memory.begin(), memory.end(), uint8_t{0x5A});
    int32_t result = 0;
    if (!restoreResults.empty()) {
      result = restoreResults.front();
      restoreResults.pop_front();
    }
    return result;
  }
  int32_t Lock(uint32_t offset, uint32_t bytes, VoiceLock* parts) override {
    *parts = VoiceLock{};
    if (lockFails || offset != 0 || bytes > memory.size()) return kVoiceInvalidParam;
    if (lockSplit != 0 && lockSplit < bytes) {
      parts->part1 = memory.data();
      parts->length1 = lockSplit;
      parts->part2 = memory.data() + lockSplit;
      parts->length2 = bytes - lockSplit;
    } else {
      parts->part1 = memory.data();
      parts->length1 = bytes;
    }
    return 0;
  }
  int32_t Unlock(const VoiceLock&) override {
    ++unlocks;
    return 0;
  }
};

struct FakeAudioOutput : AudioOutput {
  std::vector<std::string> log;  // declared first: voices may log into it up to the end
  int32_t openResult = 0;
  int opens = 0;
  int creates = 0;
  int failCreateAt = -1;           // index of the CreateVoice call that fails
  int lockFailsAt = -1;            // index of the voice whose first Lock fails
  std::vector<FakeVoice*> voices;  // in creation order; owned by whoever holds them

  int32_t Open() override {
    ++opens;
    return openResult;
  }

  int32_t CreateVoice(const VoiceDescription& d, std::unique_ptr<SoundVoice>* voice) override {
    const int index = creates++;
    voice->reset();
    if (index == failCreateAt) return kVoiceFailed;
    auto fake = std::make_unique<FakeVoice>();
    static const char* const kNames[] = {"tone0",  "tone1",  "tone2",    "level0",
                                         "level1", "level2", "periodic", "white"};
    fake->name = index < 8 ? kNames[index] : "extra" + std::to_string(index);
    fake->log = &log;
    fake->description = d;
    fake->format.assign(d.waveFormat, d.waveFormat + d.waveFormatBytes);
    fake->memory.assign(d.bufferBytes, 0);
    fake->lockFails = index == lockFailsAt;
    voices.push_back(fake.get());
    *voice = std::move(fake);
    return 0;
  }
};
