// The sound generator's square wave as a complete RIFF/WAVE image compiled into the
// program (generated at build time by wav_gen):
//   1500  440 Hz square wave, 8-bit mono, 11025 Hz, one second (the tone voice)
// The noise voices are built from the noise register when the voices are made.
#pragma once

#include <cstddef>
#include <cstdint>

// The image with that resource number and its length in bytes, or null (length 0) when
// there is none.
const uint8_t* FindWavImage(int number, size_t* length);
