// One looping voice of the audio output: a block of sample memory played in a loop at its
// own rate and attenuation. Results follow the output's convention: 0 (or any
// non-negative value) is success, negative values are failure codes.
#pragma once

#include <cstdint>

// The output lost the voice's sample memory; Restore it and fill it again before playing.
inline constexpr int32_t kVoiceBufferLost = static_cast<int32_t>(0x88780096);
inline constexpr int32_t kVoiceInvalidParam = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kVoiceControlUnavailable = static_cast<int32_t>(0x8878001E);
inline constexpr int32_t kVoiceFailed = static_cast<int32_t>(0x80004005);

// Volume in hundredths of a decibel.
inline constexpr int32_t kVoiceVolumeMax = 0;
inline constexpr int32_t kVoiceVolumeMin = -10000;
// Accepted playback rates in samples per second. The top is a 25-samples-per-cycle tone at
// half the default 48 kHz output rate, the highest the output can still carry.
inline constexpr uint32_t kVoiceRateMin = 100;
inline constexpr uint32_t kVoiceRateMax = 600000;

// The writable parts of a locked range of sample memory; a range that wraps past the end
// of the memory comes as two parts.
struct VoiceLock {
  uint8_t* part1 = nullptr;
  uint32_t length1 = 0;
  uint8_t* part2 = nullptr;
  uint32_t length2 = 0;
};

// Where a voice is in its loop and how fast it plays: the generator's phase, kept in the
// machine state.
struct VoicePlayState {
  uint64_t position = 0;  // in sample frames, 32.32 fixed point
  uint32_t rate = 0;      // samples per second
};

class SoundVoice {
 public:
  // Destruction releases the voice.
  virtual ~SoundVoice() = default;

  // Starts looping from the current position.
  virtual int32_t Play() = 0;
  // Stops, keeping the position.
  virtual int32_t Stop() = 0;
  // 0 = full, -10000 = silent; values outside that range are refused.
  virtual int32_t SetVolume(int32_t hundredthsDb) = 0;
  // Samples per second, kVoiceRateMin-kVoiceRateMax; others are refused and the old rate
  // kept.
  virtual int32_t SetFrequency(uint32_t rate) = 0;
  // Moves the play position to `offset` bytes into the sample memory (whole frames);
  // offsets past the end are refused.
  virtual int32_t SetPosition(uint32_t offset) = 0;
  // Makes lost sample memory usable again; its contents are then undefined.
  virtual int32_t Restore() = 0;
  virtual int32_t Lock(uint32_t offset, uint32_t bytes, VoiceLock* parts) = 0;
  virtual int32_t Unlock(const VoiceLock& parts) = 0;
  // The play state, and setting it back (a position past the loop's end wraps, a rate
  // outside kVoiceRateMin-kVoiceRateMax is refused). An output that cannot tell returns
  // kVoiceControlUnavailable; the state then starts where the voice happens to be.
  virtual int32_t GetPlayState(VoicePlayState*) const { return kVoiceControlUnavailable; }
  virtual int32_t SetPlayState(const VoicePlayState&) { return kVoiceControlUnavailable; }
};
