// SPDX-License-Identifier: MIT
// The module's sound chip in the machine state: the registers the CPU sees, the latched
// address, and the counters where they stand (tone, noise and envelope, the noise register,
// the place between two steps), so that the sound after a load continues sample for
// sample. The user's switches are settings, not state.
#include <string>

#include "core/bus/state_stream.h"
#include "core/sound/ay8910.h"

void Ay8910::SaveState(StateWriter& state) const {
  state.Begin(kStateSection);
  state.U8(present ? 1 : 0);
  state.U8(latch);
  state.U8(selected ? 1 : 0);
  state.Bytes(registers);
  for (const uint16_t elapsed : toneElapsed) state.U16(elapsed);
  state.U8(toneHigh);
  state.U16(noiseElapsed);
  state.U32(noiseShift);
  state.U32(envelopeElapsed);
  state.U8(envelopePosition);
  state.U8(envelopeHolding ? 1 : 0);
  state.U8(static_cast<uint8_t>(ticks.phase));
  state.End();
}

bool Ay8910::LoadState(StateReader& in, bool earlierLayout) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t on = in.U8();
  const uint8_t address = in.U8();
  const uint8_t chosen = in.U8();
  std::array<uint8_t, 16> values{};
  in.Bytes(values);
  bool masked = true;
  for (size_t i = 0; i < values.size(); ++i)
    masked = masked && (values[i] & ~kRegisterMask[i]) == 0;
  in.Check(on <= 1 && chosen <= 1 && address <= 15 && masked,
           "a register holds a value the chip cannot");

  std::array<uint16_t, 3> tones{};
  uint8_t high = 0;
  uint16_t noiseAt = 0;
  uint32_t shift = 1;
  uint32_t envelopeAt = 0;
  uint8_t position = 16;
  uint8_t holding = 1;
  uint8_t phase = 0;
  if (earlierLayout) {
    // The earlier synthesis's own counters, in its own units: read past them.
    in.U8();
    in.U8();
    for (int i = 0; i < 3; ++i) in.U64();
    in.U8();
    in.U64();
    in.U32();
    in.U64();
    in.U32();
    in.U8();
    in.U32();
    in.U32();
  } else {
    for (uint16_t& elapsed : tones) elapsed = in.U16();
    high = in.U8();
    noiseAt = in.U16();
    shift = in.U32();
    envelopeAt = in.U32();
    position = in.U8();
    holding = in.U8();
    phase = in.U8();
    bool counting = high <= 7 && noiseAt < 2 * 0x1F && envelopeAt < 2 * 0xFFFF && position < 48 &&
                    holding <= 1 && phase < kCyclesPerTick;
    for (const uint16_t elapsed : tones) counting = counting && elapsed < 0xFFF;
    in.Check(counting, "a counter is out of range");
    // The noise register never holds 0 (it would stay there); 17 bits.
    in.Check(shift != 0 && shift < (1u << 17), "the noise register holds an impossible value");
  }
  if (!in.End() || !in.Applying()) return in.Ok();
  present = on != 0;
  latch = address;
  selected = chosen != 0;
  registers = values;
  toneElapsed = tones;
  toneHigh = high;
  noiseElapsed = noiseAt;
  noiseShift = shift;
  envelopeElapsed = envelopeAt;
  envelopePosition = position;
  envelopeHolding = holding != 0;
  ticks.phase = phase;
  if (clock != nullptr) ticks.lastCycle = *clock;
  // What the channels put out, with nothing sent as a step (the output's section takes it
  // as its steps' total).
  for (int ch = 0; ch < 3; ++ch) sent[ch] = ChannelLevel(ch);
  return true;
}
