// The module's sound chip in the machine state: the registers the CPU sees, the latched
// address, and the synthesis where it stands (tone, noise and envelope counters, the noise
// register, the output filter, and a reset or envelope restart not yet taken), read and set
// while the output does not mix, so that the sound after a load continues sample for sample.
// The sound switch and the volume level are settings, not state.
#include <cmath>
#include <cstring>

#include "core/bus/state_stream.h"
#include "core/sound/ay8910.h"

namespace {

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

void Ay8910::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  out.U8(present ? 1 : 0);
  out.U8(latch);
  out.U8(selected ? 1 : 0);
  out.Bytes(registers);
  const auto save = [&] { synth->SaveState(out); };
  if (link) {
    link->WhileNotMixing(save);
  } else {
    save();
  }
  out.End();
}

bool Ay8910::LoadState(StateReader& in) {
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
  // The synthesis is checked (and, applying, set) in one piece with the output held.
  bool loaded = false;
  const auto load = [&] { loaded = synth->LoadState(in, values); };
  if (link && in.Applying()) {
    link->WhileNotMixing(load);
  } else {
    load();
  }
  if (!loaded || !in.End() || !in.Applying()) return in.Ok();
  present = on != 0;
  latch = address;
  selected = chosen != 0;
  registers = values;
  return true;
}

void Ay8910Synth::SaveState(StateWriter& out) const {
  out.U8(chipResets.load(std::memory_order_relaxed) != seenResets ? 1 : 0);
  out.U8(envelopeRestarts.load(std::memory_order_relaxed) != seenRestarts ? 1 : 0);
  for (const int64_t elapsed : toneElapsed) out.U64(static_cast<uint64_t>(elapsed));
  out.U8(toneHigh);
  out.U64(static_cast<uint64_t>(noiseElapsed));
  out.U32(noiseShift);
  out.U64(static_cast<uint64_t>(envelopeElapsed));
  out.U32(envelopePosition);
  out.U8(envelopeHolding ? 1 : 0);
  out.U32(FloatBits(highPassIn));
  out.U32(FloatBits(highPassOut));
}

bool Ay8910Synth::LoadState(StateReader& in, const std::array<uint8_t, 16>& registers) {
  const uint8_t resetPending = in.U8();
  const uint8_t restartPending = in.U8();
  std::array<int64_t, 3> tones{};
  for (int64_t& elapsed : tones) elapsed = static_cast<int64_t>(in.U64());
  const uint8_t high = in.U8();
  const auto noiseAt = static_cast<int64_t>(in.U64());
  const uint32_t shift = in.U32();
  const auto envelopeAt = static_cast<int64_t>(in.U64());
  const uint32_t position = in.U32();
  const uint8_t holding = in.U8();
  const float filterIn = BitsFloat(in.U32());
  const float filterOut = BitsFloat(in.U32());
  // A counter starts again once it reaches its period, so it stays below the longest one:
  // 4095 ticks for a tone, 2 x 31 for the noise, 2 x 65535 for the envelope.
  const auto below = [](int64_t elapsed, int64_t periods) {
    return elapsed >= 0 && elapsed < periods * kTick;
  };
  bool counters = below(noiseAt, 2 * 0x1F) && below(envelopeAt, 2 * 0xFFFF);
  for (const int64_t elapsed : tones) counters = counters && below(elapsed, 0xFFF);
  in.Check(counters && high <= 7 && position < 48 && holding <= 1 && resetPending <= 1 &&
               restartPending <= 1,
           "a counter of the synthesis is out of range");
  // The noise register never holds 0 (it would stay there); 17 bits.
  in.Check(shift != 0 && shift < (1u << 17), "the noise register holds an impossible value");
  // A damaged filter value would stay in the output for ever.
  in.Check(std::isfinite(filterIn) && std::isfinite(filterOut) && std::fabs(filterIn) <= 16 &&
               std::fabs(filterOut) <= 16,
           "the output filter holds an impossible value");
  if (!in.Applying()) return in.Ok();
  for (int i = 0; i < kSoundRegisters; ++i)
    shared[i].store(registers[i], std::memory_order_relaxed);
  seenResets = chipResets.load(std::memory_order_relaxed) - resetPending;
  seenRestarts = envelopeRestarts.load(std::memory_order_relaxed) - restartPending;
  toneElapsed = tones;
  toneHigh = high;
  noiseElapsed = noiseAt;
  noiseShift = shift;
  envelopeElapsed = envelopeAt;
  envelopePosition = position;
  envelopeHolding = holding != 0;
  highPassIn = filterIn;
  highPassOut = filterOut;
  return true;
}
