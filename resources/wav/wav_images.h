// The three waveform samples of the sound generator's voices, as complete RIFF/WAVE images
// compiled into the program (generated at build time by wav_gen):
//   1500  440 Hz square wave, 8-bit mono, 11025 Hz, one second (the tone voice)
//   1501  quiet noise pulsed 50 times a second, 8-bit stereo, 11025 Hz (noise voice 0)
//   1502  loud steady white noise, 8-bit mono, 11025 Hz (noise voice 1)
#pragma once

#include <cstddef>
#include <cstdint>

// The image with that resource number and its length in bytes, or null (length 0) when
// there is none.
const uint8_t* FindWavImage(int number, size_t* length);
