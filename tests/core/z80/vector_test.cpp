// SPDX-License-Identifier: MIT
// External single-instruction vectors: FUSE (fuse/tests.in + tests.expected) and
// SingleStepTests v1 (singlestep/v1/*.json), read in place from ZW_TESTDATA_DIR/z80.
//
// Comparison policy. Both sets describe real silicon; this CPU differs from it on purpose in
// the ways below, so those fields are translated or left out. Everything else is compared.
//
// Compared for every valid instruction: A, F (see masks), B, C, D, E, H, L, IX, IY, SP, PC,
// AF', BC', DE', HL', I, IFF1, IFF2, IM, halted (FUSE), every memory cell (the whole 64 KB
// image against the image the vector implies), every port write (port low byte and value,
// in order), the port number of every read, and the T-state count.
// Translated or excluded, with the reason:
// - F bits 5 and 3: never computed here (cleared or kept, never derived from results).
// - BIT b,r / BIT b,(HL) / BIT b,(X+d): S and P/V not compared; here they are kept, silicon
//   derives them from the tested bit.
// - INI, IND, OUTI, OUTD and their repeating forms: only Z compared; here F is N plus Z
//   (0x42 after the repeating forms), silicon derives S, H, P/V, N and C from the data.
// - R: silicon counts every opcode fetch (a prefixed instruction adds 2) in 7 bits; here R
//   counts once per pass in 8 bits. Compared as: low 7 bits of (our R + fetches - 1)
//   against the vector's low 7 bits, for vectors that run one pass. Not compared for
//   LD R,A (ED 4F: here the instruction's own increment follows the load) and for FUSE
//   vectors that run several passes.
// - LD A,R (ED 5F): A and its S and Z not compared; A receives R as counted before this
//   instruction's increment, silicon's R already includes both fetches.
// - RETI (ED 4D): IFF1 not compared; here RETI is a plain return, silicon also copies IFF2.
// - MEMPTR/WZ, q, p and ei: not modelled, never compared.
// - HALT: here PC stays on the HALT (FUSE's convention); SingleStepTests expect PC past it,
//   so its expected PC is taken minus 1 and halted is expected set.
// - Invalid sequences (ED xx outside the 58 documented bytes, DD/FD xx outside the 40
//   documented index forms, DD CB d xx / FD CB d xx with xx not ending in binary 110):
//   silicon executes them; here they trap. Those vectors are checked for the trap instead:
//   one callback with the first byte's address, the last byte and the length (2 or 4), PC
//   advanced by the length, cycles 0 (12 for ED 70, 19 for DD/FD 76, 20 for 4-byte
//   sequences ending in 0x40-0x7F), R + 1, every other register and all memory unchanged.
// - FUSE vectors with a budget above one T-state run passes until the budget is reached,
//   as FUSE does. A repeating block instruction (LDIR, CPIR, INIR, OTIR and their
//   decrementing forms) is one pass per step here as on silicon, so a SingleStepTests vector
//   (one step) and a FUSE vector (steps up to its budget) are compared like any other.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/z80/cpu_test_support.h"

namespace {

namespace fs = std::filesystem;
using z80test::TestCpu;

const fs::path kVectorDir = fs::path(ZW_TESTDATA_DIR) / "z80";

// --- What the rules say about an instruction, written from the documentation ---

constexpr std::array<uint8_t, 58> kValidEd = {
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4D, 0x4F, 0x50,
    0x51, 0x52, 0x53, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63,
    0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6F, 0x72, 0x73, 0x78, 0x79, 0x7A, 0x7B, 0xA0, 0xA1, 0xA2,
    0xA3, 0xA8, 0xA9, 0xAA, 0xAB, 0xB0, 0xB1, 0xB2, 0xB3, 0xB8, 0xB9, 0xBA, 0xBB};
constexpr std::array<uint8_t, 40> kValidIndex = {
    0x09, 0x19, 0x29, 0x39, 0x21, 0x22, 0x23, 0x2A, 0x2B, 0x34, 0x35, 0x36, 0x46, 0x4E,
    0x56, 0x5E, 0x66, 0x6E, 0x7E, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77, 0x86, 0x8E,
    0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE, 0xCB, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9};

template <size_t N>
bool Contains(const std::array<uint8_t, N>& set, uint8_t v) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

struct Shape {
  bool invalid = false;
  uint32_t length = 0;  // of an invalid sequence
  uint8_t last = 0;     // its last byte
  uint32_t trapCycles = 0;
  int fetches = 1;  // opcode fetches on silicon
  bool halt = false;
  uint8_t flagMask = 0xFF & ~0x28;
  bool compareA = true;
  bool compareR = true;
  bool compareIff1 = true;
};

Shape Classify(const uint8_t* mem, uint16_t pc) {
  auto at = [&](int k) { return mem[static_cast<uint16_t>(pc + k)]; };
  Shape s;
  const uint8_t b0 = at(0);
  if (b0 == 0x76) s.halt = true;
  if (b0 == 0xCB) {
    s.fetches = 2;
    if (at(1) >= 0x40 && at(1) < 0x80) s.flagMask &= ~0x84;
  } else if (b0 == 0xED) {
    const uint8_t b1 = at(1);
    s.fetches = 2;
    if (!Contains(kValidEd, b1)) {
      s.invalid = true;
      s.length = 2;
      s.last = b1;
      s.trapCycles = b1 == 0x70 ? 12 : 0;
    }
    if ((b1 & 0xE2) == 0xA2 && (b1 & 0x04) == 0) s.flagMask = 0x40;  // block I/O: Z only
    if (b1 == 0x5F) {
      s.compareA = false;
      s.flagMask &= ~0xC0;
    }
    if (b1 == 0x4F) s.compareR = false;
    if (b1 == 0x4D) s.compareIff1 = false;
  } else if (b0 == 0xDD || b0 == 0xFD) {
    const uint8_t b1 = at(1);
    s.fetches = 2;
    if (!Contains(kValidIndex, b1)) {
      s.invalid = true;
      s.length = 2;
      s.last = b1;
      s.trapCycles = b1 == 0x76 ? 19 : 0;
    } else if (b1 == 0xCB) {
      const uint8_t op = at(3);
      if ((op & 0x07) != 0x06) {
        s.invalid = true;
        s.length = 4;
        s.last = op;
      }
      if (op >= 0x40 && op < 0x80) {
        s.trapCycles = 20;
        s.flagMask &= ~0x84;
      }
    }
  }
  return s;
}

// --- One vector, whichever set it comes from ---

struct State {
  uint16_t af = 0, bc = 0, de = 0, hl = 0, af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
  uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
  uint8_t i = 0, r = 0, iff1 = 0, iff2 = 0, im = 0, halted = 0;
};

struct PortEvent {
  uint16_t port;
  uint8_t value;
  bool write;
};

struct Vector {
  std::string name;
  State before;
  State after;
  std::vector<std::pair<uint16_t, uint8_t>> ramBefore;
  std::vector<std::pair<uint16_t, uint8_t>> ramAfter;
  std::vector<PortEvent> ports;
  uint32_t budget = 1;
  uint32_t cycles = 0;
  bool singleStepConventions = false;  // HALT: PC past the opcode
};

enum class Outcome { Passed, Failed };

class VectorRunner {
 public:
  VectorRunner() {
    // FUSE's fill; SingleStepTests leave unlisted memory unspecified, so it serves there too.
    for (size_t a = 0; a < background.size(); ++a) {
      static constexpr uint8_t kPattern[4] = {0xDE, 0xAD, 0xBE, 0xEF};
      background[a] = kPattern[a & 3];
    }
    std::memcpy(t.cpu.GetMemory(), background.data(), background.size());
    expected = background;
  }

  // Returns the outcome; a failure's description goes to `why`.
  Outcome Run(const Vector& v, std::string& why) {
    // Between vectors both the CPU's memory and `expected` hold the background; a vector
    // changes only the cells it lists, so only those are set and put back.
    Z80Cpu& cpu = t.cpu;
    uint8_t* mem = cpu.GetMemory();
    for (const auto& [address, value] : v.ramBefore) mem[address] = expected[address] = value;
    Load(v.before);
    t.ports.script.clear();
    t.ports.reads.clear();
    t.ports.writes.clear();
    std::vector<PortEvent> reads;
    std::vector<PortEvent> writes;
    for (const PortEvent& e : v.ports) {
      (e.write ? writes : reads).push_back(e);
      if (!e.write) t.ports.script.push_back(e.value);
    }
    t.traps.clear();
    std::ostringstream out;
    const Shape shape = Classify(mem, v.before.pc);

    if (shape.invalid) {
      cpu.Step();
      CheckTrap(v, shape, out);
    } else {
      const bool several = v.budget > 1;
      do {
        cpu.Step();
      } while (several && cpu.cycles < v.budget);
      CheckResult(v, shape, several, reads, writes, out);
    }
    why = out.str();
    return why.empty() ? Outcome::Passed : Outcome::Failed;
  }

 private:
  void Load(const State& s) {
    Z80Cpu& cpu = t.cpu;
    cpu.Reset();
    cpu.regs.af.w = s.af;
    cpu.regs.bc.w = s.bc;
    cpu.regs.de.w = s.de;
    cpu.regs.hl.w = s.hl;
    cpu.regs.af2 = s.af2;
    cpu.regs.bc2 = s.bc2;
    cpu.regs.de2 = s.de2;
    cpu.regs.hl2 = s.hl2;
    cpu.regs.ix = s.ix;
    cpu.regs.iy = s.iy;
    cpu.regs.sp = s.sp;
    cpu.regs.pc = s.pc;
    cpu.regs.i = s.i;
    cpu.regs.r = s.r;
    cpu.regs.iff1 = s.iff1;
    cpu.regs.iff2 = s.iff2;
    cpu.regs.im = s.im;
    cpu.halted = s.halted;
  }

  template <typename T>
  static void Check(std::ostringstream& out, const char* what, T got, T want) {
    if (got != want) {
      char text[96];
      std::snprintf(text, sizeof text, " %s=%04X (want %04X)", what, static_cast<unsigned>(got),
                    static_cast<unsigned>(want));
      out << text;
    }
  }

  void CheckRegisters(const State& want, const Shape& shape, std::ostringstream& out) {
    const Z80Registers& r = t.cpu.regs;
    if (shape.compareA) Check(out, "A", r.af.b.h, static_cast<uint8_t>(want.af >> 8));
    Check(out, "F(masked)", static_cast<uint8_t>(r.af.b.l & shape.flagMask),
          static_cast<uint8_t>(want.af & shape.flagMask));
    Check(out, "BC", r.bc.w, want.bc);
    Check(out, "DE", r.de.w, want.de);
    Check(out, "HL", r.hl.w, want.hl);
    Check(out, "AF'", r.af2, want.af2);
    Check(out, "BC'", r.bc2, want.bc2);
    Check(out, "DE'", r.de2, want.de2);
    Check(out, "HL'", r.hl2, want.hl2);
    Check(out, "IX", r.ix, want.ix);
    Check(out, "IY", r.iy, want.iy);
    Check(out, "SP", r.sp, want.sp);
    Check(out, "PC", r.pc, want.pc);
    Check(out, "I", r.i, want.i);
    if (shape.compareIff1) Check(out, "IFF1", r.iff1, want.iff1);
    Check(out, "IFF2", r.iff2, want.iff2);
    Check(out, "IM", r.im, want.im);
    Check(out, "halted", t.cpu.halted, want.halted);
  }

  static void ReportCell(std::ostringstream& out, uint32_t a, uint8_t got, uint8_t want) {
    char text[64];
    std::snprintf(text, sizeof text, " mem[%04X]=%02X (want %02X)", a, got, want);
    out << text;
  }

  // Compares the listed cells with `expected`, puts them back to the background, and then
  // finds any write outside them by comparing the whole image with the background.
  void CheckMemory(const Vector& v, std::ostringstream& out) {
    uint8_t* mem = t.cpu.GetMemory();
    bool reported = false;
    for (const auto* cells : {&v.ramBefore, &v.ramAfter}) {
      for (const auto& cell : *cells) {
        const uint16_t a = cell.first;
        if (!reported && mem[a] != expected[a]) {
          ReportCell(out, a, mem[a], expected[a]);
          reported = true;
        }
      }
    }
    PutBackMemory(v);
    if (std::memcmp(mem, background.data(), background.size()) == 0) return;
    for (uint32_t a = 0; a < 0x10000; ++a) {
      if (mem[a] != background[a] && !reported) {
        ReportCell(out, a, mem[a], background[a]);
        reported = true;
      }
    }
    std::memcpy(mem, background.data(), background.size());
  }

  void PutBackMemory(const Vector& v) {
    uint8_t* mem = t.cpu.GetMemory();
    for (const auto* cells : {&v.ramBefore, &v.ramAfter}) {
      for (const auto& cell : *cells)
        mem[cell.first] = expected[cell.first] = background[cell.first];
    }
  }

  void CheckTrap(const Vector& v, const Shape& shape, std::ostringstream& out) {
    if (t.traps.size() != 1) {
      out << " traps=" << t.traps.size() << " (want 1)";
    } else {
      Check(out, "trap address", t.traps[0].address & 0xFFFF, uint32_t{v.before.pc});
      Check(out, "trap byte", t.traps[0].opcode & 0xFF, uint32_t{shape.last});
      Check(out, "trap length", t.traps[0].length, shape.length);
    }
    State want = v.before;
    want.pc = static_cast<uint16_t>(v.before.pc + shape.length);
    Shape all;
    all.flagMask = 0xFF;
    CheckRegisters(want, all, out);
    Check(out, "R", t.cpu.regs.r, static_cast<uint8_t>(v.before.r + 1));
    Check(out, "cycles", t.cpu.cycles, shape.trapCycles);
    CheckMemory(v, out);
    if (!t.ports.reads.empty() || !t.ports.writes.empty()) out << " port access";
  }

  void CheckResult(const Vector& v, const Shape& shape, bool several,
                   const std::vector<PortEvent>& reads, const std::vector<PortEvent>& writes,
                   std::ostringstream& out) {
    if (!t.traps.empty()) out << " unexpected trap";
    State want = v.after;
    if (shape.halt && v.singleStepConventions) {
      want.pc = static_cast<uint16_t>(want.pc - 1);
      want.halted = 1;
    }
    CheckRegisters(want, shape, out);
    if (shape.compareR && !several) {
      Check(out, "R(7 bits, per fetch)",
            static_cast<uint8_t>((t.cpu.regs.r + shape.fetches - 1) & 0x7F),
            static_cast<uint8_t>(want.r & 0x7F));
    }
    Check(out, "cycles", t.cpu.cycles, v.cycles);

    for (const auto& [address, value] : v.ramAfter) expected[address] = value;
    CheckMemory(v, out);

    const auto& gotReads = t.ports.reads;
    if (gotReads.size() != reads.size()) {
      out << " port reads=" << gotReads.size() << " (want " << reads.size() << ")";
    } else {
      for (size_t k = 0; k < reads.size(); ++k) {
        Check(out, "read port", gotReads[k].port, static_cast<uint8_t>(reads[k].port));
      }
    }
    const auto& gotWrites = t.ports.writes;
    if (gotWrites.size() != writes.size()) {
      out << " port writes=" << gotWrites.size() << " (want " << writes.size() << ")";
    } else {
      for (size_t k = 0; k < writes.size(); ++k) {
        Check(out, "write port", gotWrites[k].port, static_cast<uint8_t>(writes[k].port));
        Check(out, "write value", gotWrites[k].value, writes[k].value);
      }
    }
  }

  TestCpu t;
  std::array<uint8_t, 0x10000> background{};
  std::array<uint8_t, 0x10000> expected{};
};

// Runs a batch, reporting the first few failures in full and the count of all of them.
void RunAll(VectorRunner& runner, const std::vector<Vector>& vectors) {
  int failures = 0;
  for (const Vector& v : vectors) {
    std::string why;
    const Outcome outcome = runner.Run(v, why);
    if (outcome != Outcome::Failed) continue;
    if (++failures <= 10) ADD_FAILURE() << v.name << ":" << why;
  }
  EXPECT_EQ(failures, 0);
}

// --- FUSE ---

std::vector<uint16_t> Words(std::istringstream& line, int n) {
  std::vector<uint16_t> words;
  for (int k = 0; k < n; ++k) {
    std::string w;
    line >> w;
    words.push_back(static_cast<uint16_t>(std::stoul(w, nullptr, 16)));
  }
  return words;
}

void ParseRegisters(const std::string& regLine, const std::string& stateLine, State& s,
                    uint32_t& tstates) {
  std::istringstream a(regLine);
  const auto w = Words(a, 12);
  s.af = w[0], s.bc = w[1], s.de = w[2], s.hl = w[3];
  s.af2 = w[4], s.bc2 = w[5], s.de2 = w[6], s.hl2 = w[7];
  s.ix = w[8], s.iy = w[9], s.sp = w[10], s.pc = w[11];
  std::istringstream b(stateLine);
  std::string i, r;
  unsigned iff1 = 0, iff2 = 0, im = 0, halted = 0;
  b >> i >> r >> iff1 >> iff2 >> im >> halted >> tstates;
  s.i = static_cast<uint8_t>(std::stoul(i, nullptr, 16));
  s.r = static_cast<uint8_t>(std::stoul(r, nullptr, 16));
  s.iff1 = static_cast<uint8_t>(iff1);
  s.iff2 = static_cast<uint8_t>(iff2);
  s.im = static_cast<uint8_t>(im);
  s.halted = static_cast<uint8_t>(halted);
}

// "ADDR b0 b1 ... -1" runs of bytes.
void ParseMemoryLine(const std::string& line, std::vector<std::pair<uint16_t, uint8_t>>& ram) {
  std::istringstream in(line);
  std::string token;
  in >> token;
  auto address = static_cast<uint16_t>(std::stoul(token, nullptr, 16));
  while (in >> token && token != "-1") {
    ram.emplace_back(address++, static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
  }
}

std::vector<Vector> LoadFuse() {
  std::ifstream in(kVectorDir / "fuse" / "tests.in");
  std::ifstream expected(kVectorDir / "fuse" / "tests.expected");
  if (!in || !expected) {
    ADD_FAILURE() << "FUSE vectors missing: " << (kVectorDir / "fuse").string();
    return {};
  }
  std::vector<Vector> vectors;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    Vector v;
    v.name = "fuse " + line;
    std::string regs, state;
    std::getline(in, regs);
    std::getline(in, state);
    ParseRegisters(regs, state, v.before, v.budget);
    while (std::getline(in, line) && line != "-1") ParseMemoryLine(line, v.ramBefore);
    vectors.push_back(std::move(v));
  }
  size_t index = 0;
  while (std::getline(expected, line)) {
    if (line.empty()) continue;
    if (index >= vectors.size()) break;
    Vector& v = vectors[index++];
    // Bus events (indented), then the registers, the state line and memory runs.
    std::string regs;
    while (std::getline(expected, regs) && !regs.empty() && regs[0] == ' ') {
      std::istringstream e(regs);
      std::string time, type, address, data;
      e >> time >> type >> address >> data;
      if (type == "PR" || type == "PW") {
        v.ports.push_back({static_cast<uint16_t>(std::stoul(address, nullptr, 16)),
                           static_cast<uint8_t>(std::stoul(data, nullptr, 16)), type == "PW"});
      }
    }
    std::string state;
    std::getline(expected, state);
    ParseRegisters(regs, state, v.after, v.cycles);
    while (std::getline(expected, line) && !line.empty()) ParseMemoryLine(line, v.ramAfter);
  }
  EXPECT_EQ(index, vectors.size()) << "tests.expected ends early";
  return vectors;
}

TEST(FuseVectors, EveryTestMatchesUnderThePolicy) {
  const auto vectors = LoadFuse();
  ASSERT_EQ(vectors.size(), 1356u);
  VectorRunner runner;
  RunAll(runner, vectors);
}

// --- SingleStepTests ---

// Builds the vectors straight from the parser's events: no document tree, which makes the
// 137 MB of JSON quick to read even under the sanitizers. The structure is fixed: an array
// of test objects with "name", "initial" and "final" (register numbers and "ram" pairs),
// "cycles" (only counted) and, for I/O instructions, "ports" ([port, value, "r"|"w"]).
class SingleStepReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit SingleStepReader(std::vector<Vector>& out) : vectors(out) {}

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t v) override { return Number(static_cast<uint64_t>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Number(v); }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool string(string_t& v) override {
    if (depth == 2 && lastKey == "name") current.name = "singlestep " + v;
    if (depth == 4 && section == Section::Ports) portWrite = v == "w";
    return true;
  }
  bool start_object(std::size_t) override {
    ++depth;
    if (depth == 2) {
      current = Vector{};
      current.singleStepConventions = true;
    }
    if (depth == 3) section = lastKey == "initial" ? Section::Initial : Section::Final;
    return true;
  }
  bool end_object() override {
    if (depth == 2) vectors.push_back(std::move(current));
    if (depth == 3) section = Section::None;
    --depth;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth;
    if (depth == 3) section = lastKey == "cycles" ? Section::Cycles : Section::Ports;
    if (depth == 4 && section == Section::Cycles) ++current.cycles;
    item = 0;
    return true;
  }
  bool end_array() override {
    if (depth == 5 && inRam) {
      auto& ram = section == Section::Initial ? current.ramBefore : current.ramAfter;
      ram.emplace_back(static_cast<uint16_t>(values[0]), static_cast<uint8_t>(values[1]));
    }
    if (depth == 4 && section == Section::Ports) {
      current.ports.push_back(
          {static_cast<uint16_t>(values[0]), static_cast<uint8_t>(values[1]), portWrite});
    }
    if (depth == 4 && inRam) inRam = false;
    if (depth == 3) section = Section::None;
    --depth;
    return true;
  }
  bool key(string_t& k) override {
    lastKey = k;
    if (depth == 3 && k == "ram") inRam = true;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Section { None, Initial, Final, Cycles, Ports };

  bool Number(uint64_t v) {
    if ((depth == 5 && inRam) || (depth == 4 && section == Section::Ports)) {
      if (item < 2) values[item] = v;
      ++item;
    } else if (depth == 3 && (section == Section::Initial || section == Section::Final)) {
      SetField(section == Section::Initial ? current.before : current.after, v);
    }
    return true;
  }
  void SetField(State& s, uint64_t v) {
    const auto b = static_cast<uint8_t>(v);
    const auto w = static_cast<uint16_t>(v);
    auto high = [&](uint16_t& pair) { pair = static_cast<uint16_t>((pair & 0x00FF) | b << 8); };
    auto low = [&](uint16_t& pair) { pair = static_cast<uint16_t>((pair & 0xFF00) | b); };
    if (lastKey == "a")
      high(s.af);
    else if (lastKey == "f")
      low(s.af);
    else if (lastKey == "b")
      high(s.bc);
    else if (lastKey == "c")
      low(s.bc);
    else if (lastKey == "d")
      high(s.de);
    else if (lastKey == "e")
      low(s.de);
    else if (lastKey == "h")
      high(s.hl);
    else if (lastKey == "l")
      low(s.hl);
    else if (lastKey == "af_")
      s.af2 = w;
    else if (lastKey == "bc_")
      s.bc2 = w;
    else if (lastKey == "de_")
      s.de2 = w;
    else if (lastKey == "hl_")
      s.hl2 = w;
    else if (lastKey == "ix")
      s.ix = w;
    else if (lastKey == "iy")
      s.iy = w;
    else if (lastKey == "sp")
      s.sp = w;
    else if (lastKey == "pc")
      s.pc = w;
    else if (lastKey == "i")
      s.i = b;
    else if (lastKey == "r")
      s.r = b;
    else if (lastKey == "iff1")
      s.iff1 = b;
    else if (lastKey == "iff2")
      s.iff2 = b;
    else if (lastKey == "im")
      s.im = b;
    // wz, ei, p and q are not modelled.
  }

  std::vector<Vector>& vectors;
  Vector current;
  std::string lastKey;
  int depth = 0;
  Section section = Section::None;
  bool inRam = false;
  bool portWrite = false;
  int item = 0;
  uint64_t values[2] = {0, 0};
};

bool LoadSingleStep(const fs::path& file, std::vector<Vector>& vectors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SingleStepReader reader(vectors);
  return nlohmann::json::sax_parse(text, &reader);
}

// A chunk of the 1604 files: one prefix group and one high nibble of the last opcode byte.
struct Chunk {
  const char* group;  // file name prefix: "", "cb ", "dd ", "fd ", "ed ", "dd cb __ ", ...
  int nibble;
};

void PrintTo(const Chunk& c, std::ostream* os) {
  *os << '"' << c.group << std::hex << c.nibble << "x.json\"";
}

std::vector<std::string> ChunkFiles(const Chunk& chunk) {
  const std::string group = chunk.group;
  std::vector<std::string> names;
  for (int low = 0; low < 16; ++low) {
    const int op = chunk.nibble << 4 | low;
    const bool prefix = op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD;
    if ((group.empty() || group == "dd " || group == "fd ") && prefix) continue;
    if (group == "ed " && !(op >= 0x40 && op < 0x80) &&
        !(op >= 0xA0 && op < 0xC0 && (op & 0x04) == 0)) {
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%s%02x.json", chunk.group, op);
    names.push_back(name);
  }
  return names;
}

std::vector<Chunk> AllChunks() {
  std::vector<Chunk> chunks;
  for (const char* group : {"", "cb ", "dd ", "fd ", "ed ", "dd cb __ ", "fd cb __ "}) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      if (!ChunkFiles({group, nibble}).empty()) chunks.push_back({group, nibble});
    }
  }
  return chunks;
}

class SingleStepVectors : public testing::TestWithParam<Chunk> {};

TEST_P(SingleStepVectors, EveryTestMatchesUnderThePolicy) {
  VectorRunner runner;
  for (const std::string& name : ChunkFiles(GetParam())) {
    std::vector<Vector> vectors;
    const fs::path file = kVectorDir / "singlestep" / "v1" / name;
    if (!LoadSingleStep(file, vectors)) {
      ADD_FAILURE() << "SingleStepTests file missing or unreadable: " << file.string();
      continue;
    }
    EXPECT_EQ(vectors.size(), 100u) << name;
    RunAll(runner, vectors);
  }
}

std::string ChunkName(const testing::TestParamInfo<Chunk>& info) {
  std::string group = info.param.group;
  std::string name = group.empty() ? "base" : "";
  for (char ch : group) {
    if (ch != ' ' && ch != '_') name += ch;
  }
  char nibble[4];
  std::snprintf(nibble, sizeof nibble, "_%X", info.param.nibble);
  return name + nibble;
}

INSTANTIATE_TEST_SUITE_P(Files, SingleStepVectors, testing::ValuesIn(AllChunks()), ChunkName);

}  // namespace
