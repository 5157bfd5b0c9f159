// SPDX-License-Identifier: MIT
// Decodes by the opcode's fields (x = bits 7-6, y = 5-3, z = 2-0, p = y >> 1, q = y & 1),
// the way the tables are laid out, rather than from five 256-entry string tables: one rule
// per block of the map, and the DD/FD forms fall out of the unprefixed ones by putting IX
// or IY in HL's place.
#include "core/debug/disassembler.h"

#include <cstdio>
#include <optional>

#include "core/debug/symbols.h"

namespace {

constexpr const char* kRegisters[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr const char* kPairs[4] = {"BC", "DE", "HL", "SP"};
constexpr const char* kStackPairs[4] = {"BC", "DE", "HL", "AF"};
constexpr const char* kConditions[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr const char* kArithmetic[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,",
                                        "AND ",   "XOR ",   "OR ",  "CP "};
constexpr const char* kRotations[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
constexpr const char* kAccumulatorOps[8] = {"RLCA", "RRCA", "RLA", "RRA",
                                            "DAA",  "CPL",  "SCF", "CCF"};
constexpr const char* kBitOps[4] = {"", "BIT ", "RES ", "SET "};
// ED 40-7F, column 7: the loads of I and R, RRD, RLD (6 and 7 are not instructions).
constexpr const char* kSpecialLoads[6] = {"LD I,A", "LD R,A", "LD A,I", "LD A,R", "RRD", "RLD"};
// ED A0-BB: [y - 4][z].
constexpr const char* kBlockOps[4][4] = {{"LDI", "CPI", "INI", "OUTI"},
                                         {"LDD", "CPD", "IND", "OUTD"},
                                         {"LDIR", "CPIR", "INIR", "OTIR"},
                                         {"LDDR", "CPDR", "INDR", "OTDR"}};
// ED x6 by y; the documented ones are ED 46, 56 and 5E.
constexpr char kInterruptModes[8] = {'0', '0', '1', '2', '0', '0', '1', '2'};

std::string Hex8(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "$%02X", value & 0xFF);
  return text;
}

std::string Hex16(unsigned value) {
  char text[6];
  std::snprintf(text, sizeof text, "$%04X", value & 0xFFFF);
  return text;
}

enum class Index : uint8_t { kNone, kIx, kIy };

// How an operand's address is used, which decides whether a name replaces it.
enum class AddressUse : uint8_t { kJump, kMemory, kImmediate };

// One instruction's decoding: the bytes read so far, the form, the named address.
class Decoder {
 public:
  Decoder(uint16_t address, const ByteReader& read, const DisassemblyOptions& options)
      : read(read), options(options) {
    result.address = address;
  }

  DisassembledInstruction Run() {
    const uint8_t op = Next();
    switch (op) {
      case 0xCB: result.text = Cb(Next()); break;
      case 0xED: result.text = Ed(Next()); break;
      case 0xDD:
      case 0xFD: result.text = Indexed(op == 0xDD ? Index::kIx : Index::kIy); break;
      default: result.text = Main(op); break;
    }
    if (namedAddress && options.addressWithName) result.text += "  ; " + Hex16(*namedAddress);
    return result;
  }

 private:
  uint8_t Next() {
    const uint8_t byte = read(static_cast<uint16_t>(result.address + result.length));
    result.bytes[result.length++] = byte;
    return byte;
  }

  void Undocumented() {
    if (result.form == InstructionForm::kDocumented) result.form = InstructionForm::kUndocumented;
  }

  // The bytes read so far, as an invalid sequence.
  std::string Data() {
    result.form = InstructionForm::kData;
    namedAddress.reset();
    std::string text = "DB ";
    for (int i = 0; i < result.length; ++i) {
      if (i != 0) text += ',';
      text += Hex8(result.bytes[i]);
    }
    return text;
  }

  std::string Address(uint16_t address, AddressUse use) {
    if (options.symbols != nullptr && (use != AddressUse::kImmediate || options.nameImmediates)) {
      if (const std::string* name = options.symbols->NameAt(address)) {
        namedAddress = address;
        return *name;
      }
    }
    return Hex16(address);
  }

  // "(nn)": appended, not "(" + a temporary, on which GCC 12 at -O3 warns falsely of an
  // overlapping copy (-Wrestrict) and fails the Release build.
  std::string MemoryOperand() {
    std::string operand = "(";
    operand += Address(Word(), AddressUse::kMemory);
    operand += ")";
    return operand;
  }

  uint16_t Word() {
    const uint8_t low = Next();
    return static_cast<uint16_t>(low | Next() << 8);
  }

  // A relative jump's target: after its displacement byte, plus the displacement.
  std::string Relative() {
    const auto offset = static_cast<int8_t>(Next());
    return Address(static_cast<uint16_t>(result.address + result.length + offset),
                   AddressUse::kJump);
  }

  // (HL), or (IX+d) with d read now.
  std::string Memory() {
    if (index == Index::kNone) return "(HL)";
    usedIndex = true;
    const auto offset = static_cast<int8_t>(Next());
    const std::string base = index == Index::kIx ? "(IX" : "(IY";
    return base + (offset < 0 ? "-" : "+") + Hex8(offset < 0 ? -offset : offset) + ")";
  }

  // A register operand; after DD or FD, H and L are the index register's halves.
  std::string Register(int r) {
    if (r == 6) return Memory();
    if (index == Index::kNone || (r != 4 && r != 5)) return kRegisters[r];
    usedIndex = true;
    Undocumented();
    return std::string(index == Index::kIx ? "IX" : "IY") + (r == 4 ? "H" : "L");
  }

  std::string HlPair() {
    if (index == Index::kNone) return "HL";
    usedIndex = true;
    return index == Index::kIx ? "IX" : "IY";
  }
  std::string Pair(int p) { return p == 2 ? HlPair() : kPairs[p]; }
  std::string StackPair(int p) { return p == 2 ? HlPair() : kStackPairs[p]; }

  std::string Indexed(Index which) {
    index = which;
    const uint8_t op = Next();
    if (op == 0xCB) return IndexCb();
    std::string text = Main(op);
    // The CPU takes a prefix before an opcode that does not use HL as a two-byte invalid
    // sequence; the operands read meanwhile are not part of it.
    if (!usedIndex) {
      result.length = 2;
      return Data();
    }
    return text;
  }

  std::string Main(uint8_t op) {
    const int x = op >> 6;
    const int y = (op >> 3) & 7;
    const int z = op & 7;
    const int p = y >> 1;
    const int q = y & 1;
    switch (x) {
      case 0: return MainBlock0(y, z, p, q);
      case 1:
        if (y == 6 && z == 6) return "HALT";
        // With (IX+d) on one side, H and L on the other stay H and L.
        if (y == 6) return "LD " + Memory() + "," + kRegisters[z];
        if (z == 6) return std::string("LD ") + kRegisters[y] + "," + Memory();
        return "LD " + Register(y) + "," + Register(z);
      case 2: return kArithmetic[y] + Register(z);
      default: return MainBlock3(y, z, p, q);
    }
  }

  std::string MainBlock0(int y, int z, int p, int q) {
    switch (z) {
      case 0:
        if (y == 0) return "NOP";
        if (y == 1) return "EX AF,AF'";
        if (y == 2) return "DJNZ " + Relative();
        if (y == 3) return "JR " + Relative();
        return std::string("JR ") + kConditions[y - 4] + "," + Relative();
      case 1:
        if (q == 0) return "LD " + Pair(p) + "," + Address(Word(), AddressUse::kImmediate);
        return "ADD " + HlPair() + "," + Pair(p);
      case 2: {
        static constexpr const char* kIndirect[2] = {"(BC)", "(DE)"};
        if (p < 2)
          return q == 0 ? std::string("LD ") + kIndirect[p] + ",A"
                        : std::string("LD A,") + kIndirect[p];
        const std::string memory = MemoryOperand();
        const std::string other = p == 2 ? HlPair() : "A";
        return q == 0 ? "LD " + memory + "," + other : "LD " + other + "," + memory;
      }
      case 3: return (q == 0 ? "INC " : "DEC ") + Pair(p);
      case 4: return "INC " + Register(y);
      case 5: return "DEC " + Register(y);
      case 6: {
        // (IX+d) reads d before n.
        const std::string target = Register(y);
        return "LD " + target + "," + Hex8(Next());
      }
      default: return kAccumulatorOps[y];
    }
  }

  std::string MainBlock3(int y, int z, int p, int q) {
    switch (z) {
      case 0: return std::string("RET ") + kConditions[y];
      case 1:
        if (q == 0) return "POP " + StackPair(p);
        if (p == 0) return "RET";
        if (p == 1) return "EXX";
        if (p == 2) return "JP (" + HlPair() + ")";
        return "LD SP," + HlPair();
      case 2: return std::string("JP ") + kConditions[y] + "," + Address(Word(), AddressUse::kJump);
      case 3:
        switch (y) {
          case 0: return "JP " + Address(Word(), AddressUse::kJump);
          case 2: return "OUT (" + Hex8(Next()) + "),A";
          case 3: return "IN A,(" + Hex8(Next()) + ")";
          case 4: return "EX (SP)," + HlPair();
          case 5: return "EX DE,HL";
          case 6: return "DI";
          case 7: return "EI";
          default: return Data();  // CB, reached only after DD or FD (decoded before)
        }
      case 4:
        return std::string("CALL ") + kConditions[y] + "," + Address(Word(), AddressUse::kJump);
      case 5:
        if (q == 0) return "PUSH " + StackPair(p);
        if (p == 0) return "CALL " + Address(Word(), AddressUse::kJump);
        return Data();  // a prefix after DD or FD
      case 6: return kArithmetic[y] + Hex8(Next());
      default: return "RST " + Hex8(y * 8);
    }
  }

  std::string Cb(uint8_t op) {
    const int x = op >> 6;
    const int y = (op >> 3) & 7;
    const int z = op & 7;
    if (x != 0) return kBitOps[x] + std::to_string(y) + "," + kRegisters[z];
    if (y == 6) Undocumented();
    return std::string(kRotations[y]) + " " + kRegisters[z];
  }

  // DD CB d op: the displacement comes before the operation. Every operation byte is an
  // instruction; those with a register in bits 2-0 also store the result there (BIT has
  // nothing to store and ignores them).
  std::string IndexCb() {
    const std::string memory = Memory();
    const uint8_t op = Next();
    const int x = op >> 6;
    const int y = (op >> 3) & 7;
    const int z = op & 7;
    if (z != 6 || (x == 0 && y == 6)) Undocumented();
    std::string text = x == 0 ? std::string(kRotations[y]) + " " + memory
                              : kBitOps[x] + std::to_string(y) + "," + memory;
    if (z != 6 && x != 1) text += std::string(",") + kRegisters[z];
    return text;
  }

  std::string Ed(uint8_t op) {
    const int x = op >> 6;
    const int y = (op >> 3) & 7;
    const int z = op & 7;
    const int p = y >> 1;
    const int q = y & 1;
    if (x == 2 && z <= 3 && y >= 4) return kBlockOps[y - 4][z];
    if (x != 1) return Data();
    switch (z) {
      case 0:
        if (y != 6) return std::string("IN ") + kRegisters[y] + ",(C)";
        Undocumented();
        return "IN (C)";
      case 1:
        if (y != 6) return std::string("OUT (C),") + kRegisters[y];
        Undocumented();
        return "OUT (C),0";
      case 2: return std::string(q == 0 ? "SBC HL," : "ADC HL,") + kPairs[p];
      case 3: {
        const std::string memory = MemoryOperand();
        return q == 0 ? "LD " + memory + "," + kPairs[p]
                      : "LD " + std::string(kPairs[p]) + "," + memory;
      }
      case 4:
        if (y != 0) Undocumented();
        return "NEG";
      case 5:
        if (y == 1) return "RETI";
        if (y != 0) Undocumented();
        return "RETN";
      case 6:
        if (y != 0 && y != 2 && y != 3) Undocumented();
        return std::string("IM ") + kInterruptModes[y];
      default:
        if (y >= 6) return Data();
        return kSpecialLoads[y];
    }
  }

  const ByteReader& read;
  const DisassemblyOptions& options;
  DisassembledInstruction result;
  Index index = Index::kNone;
  bool usedIndex = false;
  std::optional<uint16_t> namedAddress;
};

}  // namespace

DisassembledInstruction Disassembler::Disassemble(uint16_t address, const ByteReader& read) const {
  return Decoder(address, read, options).Run();
}

DisassembledInstruction Disassembler::Disassemble(std::span<const uint8_t> bytes,
                                                  uint16_t address) const {
  if (bytes.empty()) {
    DisassembledInstruction nothing;
    nothing.address = address;
    nothing.form = InstructionForm::kData;
    return nothing;
  }
  // Bytes past the end read as 0; they matter only to an instruction that needs them.
  const ByteReader read = [&](uint16_t at) -> uint8_t {
    const size_t offset = static_cast<uint16_t>(at - address);
    return offset < bytes.size() ? bytes[offset] : 0;
  };
  DisassembledInstruction instruction = Decoder(address, read, options).Run();
  if (instruction.length <= bytes.size()) return instruction;
  // Cut off: what there is, as data.
  DisassembledInstruction data;
  data.address = address;
  data.form = InstructionForm::kData;
  data.length = static_cast<uint8_t>(bytes.size());
  data.text = "DB ";
  for (size_t i = 0; i < bytes.size(); ++i) {
    data.bytes[i] = bytes[i];
    if (i != 0) data.text += ',';
    data.text += Hex8(bytes[i]);
  }
  return data;
}

std::string FormatListingLine(const DisassembledInstruction& instruction) {
  char line[32];
  int at = std::snprintf(line, sizeof line, "%04X ", instruction.address);
  for (int i = 0; i < 4; ++i) {
    if (i < instruction.length) {
      at += std::snprintf(line + at, sizeof line - at, " %02X", instruction.bytes[i]);
    } else {
      at += std::snprintf(line + at, sizeof line - at, "   ");
    }
  }
  return std::string(line) + "  " + instruction.text;
}
