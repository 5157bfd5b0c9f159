// SPDX-License-Identifier: MIT
// Z80 CPU at the console's 3,579,545 Hz (3,546,895 Hz on the PAL console).
//
// Memory: the CPU sees 64 pages of 1 KB, each mapped for reading and for writing to a block
// of kPageSize bytes or, where null, to a MemoryHandler (for accesses with side effects,
// such as bank selects). Until something else is mapped every page reads and writes the
// CPU's own flat 64 KB image, as the instruction tests and exercisers want.
//
// Ports: IN and OUT reach PortDevices through two 256-entry port maps into a 512-entry
// device table; unmapped inputs read 0xFF, unmapped outputs ignore writes. The port number
// is 8 bits (B is not part of it).
// Interrupts: the NMI (raised by the video processor once per frame) and the maskable
// interrupt in modes 0, 1 and 2 (requested by the machine for each spinner pulse, and kept
// until taken); taking either costs no cycles.
// Timing is whole instructions from the documented T-state tables; a port device sees the
// cycle counter at the T-state of its access within the instruction (its I/O cycle's). A
// repeating block instruction runs one step per pass and repeats by executing itself again
// (21 T-states per repeated step, 16 for the last), so interrupts are taken between its
// steps. With the M1 wait states on (the console's board inserts one in every opcode fetch)
// each opcode byte fetched costs one T-state more; off, the counts are a bare Z80's.
// A debugger watches instruction starts, data accesses and port accesses through the same
// maps (see the debugging part below) and may end a run between two instructions.
// Deliberately not emulated: flag bits 5 and 3 (never computed, only cleared or kept),
// MEMPTR, the EI delay, R's per-fetch counting (R counts once per pass, in eight bits), the
// undocumented index-half and duplicate forms (these are invalid sequences that go to the
// trap callback), bus contention and any wait state other than the M1 one and those a
// device holds an output for (SetOutputWait).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"

// (address of the first byte, last byte of the sequence, length 2 or 4, context).
// The result is ignored.
using TrapCallback = int (*)(uint32_t address, uint32_t opcode, uint32_t length, void* context);

// What a debugger sees of the execution loop (Z80Cpu's debugging part). Called on the thread
// running the CPU, with the registers in the fields.
class CpuWatch {
 public:
  // The instruction at `address` is about to run, the counter at its start (not for the
  // passes a HALT repeats). True ends the run before it, with nothing of it done.
  virtual bool OnInstruction(uint16_t address) = 0;
  // After a data access of a watched page or a port access while ports are watched.
  // `instruction` is the address of the instruction that made it, or kInterruptAccess for
  // the pushes of an interrupt's acceptance.
  virtual void OnMemoryRead(uint16_t address, uint8_t value, uint32_t instruction) = 0;
  virtual void OnMemoryWrite(uint16_t address, uint8_t value, uint32_t instruction) = 0;
  virtual void OnPortRead(uint8_t port, uint8_t value, uint16_t instruction) = 0;
  virtual void OnPortWrite(uint8_t port, uint8_t value, uint16_t instruction) = 0;

 protected:
  ~CpuWatch() = default;
};

// Serves the accesses of pages mapped to null. Called on the thread running the CPU.
class MemoryHandler {
 public:
  virtual uint8_t ReadMemory(uint16_t address) = 0;
  virtual void WriteMemory(uint16_t address, uint8_t value) = 0;

 protected:
  ~MemoryHandler() = default;
};

// A register pair stored as one little-endian word, so that a write to B shows in BC.
union RegisterPair {
  uint16_t w;
  struct {
    uint8_t l;
    uint8_t h;
  } b;
};
static_assert(sizeof(RegisterPair) == 2);

struct Z80Registers {
  RegisterPair af;  // F is af.b.l, A is af.b.h
  RegisterPair bc;
  RegisterPair de;
  RegisterPair hl;
  uint16_t ix = 0;
  uint16_t iy = 0;
  uint16_t sp = 0;
  uint16_t pc = 0;
  uint16_t af2 = 0;
  uint16_t bc2 = 0;
  uint16_t de2 = 0;
  uint16_t hl2 = 0;
  uint8_t i = 0;
  uint8_t r = 0;
  uint8_t iff1 = 0;
  uint8_t iff2 = 0;
  uint8_t im = 0;
};

class Z80Cpu {
 public:
  static constexpr StateSection kStateSection{"Z80 ", "the processor's state"};
  static constexpr uint8_t kFlagS = 0x80;
  static constexpr uint8_t kFlagZ = 0x40;
  static constexpr uint8_t kFlag5 = 0x20;
  static constexpr uint8_t kFlagH = 0x10;
  static constexpr uint8_t kFlag3 = 0x08;
  static constexpr uint8_t kFlagPV = 0x04;
  static constexpr uint8_t kFlagN = 0x02;
  static constexpr uint8_t kFlagC = 0x01;

  static constexpr int kPortCount = 256;
  static constexpr int kDeviceTableSize = 512;
  static constexpr uint32_t kMemorySize = 0x10000;
  static constexpr int kPageShift = 10;
  static constexpr uint32_t kPageSize = 1u << kPageShift;
  static constexpr int kPageCount = static_cast<int>(kMemorySize >> kPageShift);

  Z80Cpu();
  ~Z80Cpu();
  Z80Cpu(const Z80Cpu&) = delete;
  Z80Cpu& operator=(const Z80Cpu&) = delete;

  // --- Device bus ---

  // Registration handle: bits 0-7 low byte of the table index, 8-15 first port, 16 bit 8 of
  // the index, 20 input / 21 output, 24-31 count. 0 = refused.
  uint32_t RegisterInputPorts(uint32_t first, uint32_t count, PortDevice* device);
  uint32_t RegisterOutputPorts(uint32_t first, uint32_t count, PortDevice* device);
  // Every range of a device's port table; 1, or 0 when one was refused.
  template <typename Ranges>
  int RegisterPorts(const Ranges& ranges, PortDevice* device) {
    for (const PortRange& range : ranges) {
      const bool in = (static_cast<uint8_t>(range.direction) & 1) != 0;
      const bool out = (static_cast<uint8_t>(range.direction) & 2) != 0;
      if (in && RegisterInputPorts(range.first, range.count, device) == 0) return 0;
      if (out && RegisterOutputPorts(range.first, range.count, device) == 0) return 0;
    }
    return 1;
  }
  void ResetDevices();
  // Maps one page: `read` and `write` point at kPageSize bytes each, or are null for the
  // memory handler. Pages outside 0-63 are refused (0).
  int MapPage(int page, const uint8_t* read, uint8_t* write);
  // Every page back to the CPU's own flat image.
  void MapFlat();
  void SetMemoryHandler(MemoryHandler* handler) { memoryHandler = handler; }
  // A write as the CPU makes it, through the map.
  int WriteMemory(uint32_t address, uint8_t value);
  // The flat image to 0xFF.
  void FillMemory();
  // Allocates the flat image, maps it, resets registers, fills memory and resets the devices.
  bool Initialize();
  // Flat image to 0xFF, every device's Reset, then the register reset.
  void HardReset();
  void DetachAll();

  // --- Execution ---

  // Register reset: everything 0 except SP = 0xF000; the data-bus byte is kept.
  void Reset();
  // Runs whole instructions until the counter has gone past start + cycles (or wrapped).
  void Execute(uint32_t cycles);
  // Exactly one pass of Execute's loop: one instruction (or invalid sequence, or one step
  // of a repeating block instruction), then the interrupt check. For debuggers and tests.
  void Step();
  // One wait state per opcode fetch (the console's timing); off after construction.
  void SetM1WaitStates(bool on) { m1WaitStates = on; }
  bool GetM1WaitStates() const { return m1WaitStates; }
  // An output to one of `ports` holds the CPU as a device's READY does: its I/O cycle
  // goes on `cycles` T-states after the access (the I/O cycle's own wait state among
  // them), so the instruction takes that many less one longer. 0 for none, the default.
  template <typename Ranges>
  void SetOutputWait(const Ranges& ranges, uint8_t cycles) {
    for (const PortRange& range : ranges) {
      for (int port = range.first; port < range.first + range.count && port < kPortCount; ++port) {
        outputWait[port] = cycles > 1 ? static_cast<uint8_t>(cycles - 1) : 0;
      }
    }
  }
  // Safe from any thread.
  void RaiseNmi() { nmiPending.fetch_or(kNmiRaised, std::memory_order_relaxed); }
  int SetTrapCallback(TrapCallback callback, void* context);
  uint32_t GetCycleCounter() const { return cycles; }

  // --- Debugging, at no cost to the loop while nothing is watched ---

  // The loop fetches an instruction's first byte through an opcode map, its other bytes
  // and its data through the read map (both the page map's direct pointers), and writes
  // through the write map. A watched page has no direct pointer in its map, so its accesses
  // leave the loop and reach the watch: the instruction starts, data reads or data writes
  // of the pages marked (bit n: page n; an instruction's own bytes are no data reads, but
  // those of a page whose reads are watched leave the loop all the same). No watch, or
  // none of its pages marked, costs the loop nothing.
  static constexpr uint32_t kInterruptAccess = 0x10000;
  void SetWatch(CpuWatch* watcher);
  void WatchPages(uint64_t instructions, uint64_t reads, uint64_t writes);
  // Every port access to the watch, too: the ports' routes go through a tap that makes
  // the access and then tells the watch.
  void WatchPorts(bool on);
  // Ends the run once the instruction in progress is done and before any interrupt is
  // taken (from the watch, a port device, the memory handler or the trap callback); at
  // once between runs. The request stands until ClearStop, and Execute and Step run
  // nothing meanwhile. It shows in nmiPending's bit 1, which every call out of the loop
  // looks at anyway, so that it costs the loop nothing.
  void RequestStop() {
    stopRequested = 1;
    nmiPending.fetch_or(kStopRaised, std::memory_order_relaxed);
  }
  bool StopRequested() const { return stopRequested != 0; }
  void ClearStop() {
    stopRequested = 0;
    nmiPending.fetch_and(kNmiRaised, std::memory_order_relaxed);
  }
  // The address of the instruction whose port access is in progress, for the devices'
  // watchers: every port instruction is two bytes long, and PC is past it.
  uint16_t GetPortInstruction() const { return static_cast<uint16_t>(regs.pc - 2); }

  // --- Direct access for the machine, tools and tests ---

  // The CPU's own flat image (what every page maps to until the map changes).
  uint8_t* GetMemory() { return memory.get(); }
  const uint8_t* GetMemory() const { return memory.get(); }
  // A read as the CPU makes it, through the map (a handler's side effects included).
  uint8_t ReadMemory(uint16_t address) const {
    const uint8_t* page = readPages[address >> kPageShift];
    if (page != nullptr) return page[address & (kPageSize - 1)];
    return ReadThroughHandler(address);
  }
  uint8_t InputPort(uint8_t port);
  void OutputPort(uint8_t port, uint8_t value);
  int16_t InputMapEntry(uint8_t port) const { return inputMap[port]; }
  int16_t OutputMapEntry(uint8_t port) const { return outputMap[port]; }
  PortDevice* DeviceAt(int index) const { return devices[index]; }
  // The registers, interrupt state and cycle counter in the machine state (z80_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

  Z80Registers regs{};
  uint8_t interruptRequest = 0;
  uint8_t dataBusByte = 0xFF;
  // Bit 0 an NMI raised and not yet taken; bit 1 a stop requested (RequestStop).
  static constexpr uint8_t kNmiRaised = 1;
  static constexpr uint8_t kStopRaised = 2;
  std::atomic<uint8_t> nmiPending{0};
  uint8_t halted = 0;
  uint32_t cycles = 0;

 private:
  // The execution loop: passes until the counter (widened to 64 bits) is past `limit`.
  void Run(int64_t limit);
  template <bool kM1Wait>
  void RunWith(int64_t limit);
  // Takes a pending interrupt; true if the data-bus byte is then to run as an instruction
  // (mode 0).
  bool AcceptInterrupt();
  void LeaveHalt();
  void CallTrap(uint32_t length);
  // An interrupt the next check point would take.
  bool InterruptWaiting() const {
    return (nmiPending.load(std::memory_order_relaxed) | (interruptRequest & regs.iff1)) != 0;
  }
  // The loop's calls out to the memory handler, the watch and the port devices
  // (z80_run.cpp): the value read in the low 16 bits, and above them what the loop takes off
  // its budget to reach a check point at once when the call left an interrupt waiting or a
  // stop requested. The data accesses carry their instruction's length (PC is past it).
  uint64_t CheckAfterCall() const;
  uint64_t LoopRead(uint16_t address, uint8_t length);
  uint64_t LoopRead16(uint16_t address, uint8_t length);
  uint64_t LoopWrite(uint16_t address, uint8_t value, uint8_t length);
  uint64_t LoopWrite16(uint16_t address, uint16_t value, uint8_t length);
  uint64_t LoopFetch(uint16_t address);
  uint64_t LoopFetch16(uint16_t address);
  uint64_t LoopFetchOpcode(uint16_t address);
  uint64_t LoopInput(uint8_t port);
  uint64_t LoopOutput(uint8_t port, uint8_t value);

  // An interrupt's push of PC, watched like the instructions' writes.
  void PushForInterrupt();
  // The address of the instruction in progress, `length` bytes long, from a call out of
  // the loop (PC is past it).
  uint16_t InstructionAt(uint8_t length) const { return static_cast<uint16_t>(regs.pc - length); }
  bool Watched(uint64_t pages, uint16_t address) const {
    return ((pages >> (address >> kPageShift)) & 1) != 0;
  }
  // The loop's maps of one page from the page map and the watched pages.
  void Rebase(int page);
  [[gnu::always_inline]] uint8_t ReadByte(uint16_t address) {
    const uint8_t* const page = readPages[address >> kPageShift];
    if (page != nullptr) [[likely]] {
      return page[address & (kPageSize - 1)];
    }
    return ReadThroughHandler(address);
  }
  [[gnu::always_inline]] void WriteByte(uint16_t address, uint8_t value) {
    uint8_t* const page = writePages[address >> kPageShift];
    if (page != nullptr) [[likely]] {
      page[address & (kPageSize - 1)] = value;
    } else {
      WriteThroughHandler(address, value);
    }
  }
  [[gnu::always_inline]] uint16_t Read16(uint16_t address) {
    const uint8_t low = ReadByte(address);
    return static_cast<uint16_t>(low | ReadByte(static_cast<uint16_t>(address + 1)) << 8);
  }
  [[gnu::always_inline]] void Write16(uint16_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value));
    WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
  }
  uint8_t ReadThroughHandler(uint16_t address) const;
  void WriteThroughHandler(uint16_t address, uint8_t value);
  uint32_t RegisterPorts(std::array<int16_t, kPortCount>& map, uint32_t first, uint32_t count,
                         PortDevice* device, uint32_t directionBit);

  std::unique_ptr<uint8_t[]> memory;
  std::array<const uint8_t*, kPageCount> readPages{};
  std::array<uint8_t*, kPageCount> writePages{};
  // The same maps as addresses less the page's first address, so that the loop reaches a
  // byte by adding the whole 16-bit address; 0 for a page of the memory handler or a
  // watched one. The loop lets PC run past 0xFFFF by up to about 1,200 bytes between two
  // check points (which take it back to 16 bits), so the opcode and read maps go on past
  // the top with pages 0 and 1 again.
  static constexpr int kFetchPastTopPages = 2;
  std::array<uintptr_t, kPageCount + kFetchPastTopPages> readBases{};
  std::array<uintptr_t, kPageCount> writeBases{};
  std::array<uintptr_t, kPageCount + kFetchPastTopPages> opcodeBases{};
  MemoryHandler* memoryHandler = nullptr;
  CpuWatch* watch = nullptr;
  uint64_t instructionWatch = 0;
  uint64_t readWatch = 0;
  uint64_t writeWatch = 0;
  bool pagesWatched = false;  // any of the three
  bool portsWatched = false;
  uint8_t stopRequested = 0;
  // The stop came before an instruction: the loop's check point undoes the NOP run in its
  // place.
  bool stopBeforeInstruction = false;
  // Stands in every port's route while ports are watched: the access, then the watch
  // (z80_cpu.cpp, where the port path cannot see it).
  class PortTap;
  // The routes from the maps, or all to the tap.
  void Reroute();

  // The ports as registered, and the routes the accesses take (the same, or the tap's).
  std::array<int16_t, kPortCount> inputMap;
  std::array<int16_t, kPortCount> outputMap;
  std::array<int16_t, kPortCount> inputRoutes;
  std::array<int16_t, kPortCount> outputRoutes;
  static constexpr int16_t kTapEntry = kDeviceTableSize;
  std::array<PortDevice*, kDeviceTableSize + 1> devices;
  std::unique_ptr<PortTap> portTap;
  PortDevice* tapDevice = nullptr;
  // Wait states an output to each port adds beyond the I/O cycle's own.
  std::array<uint8_t, kPortCount> outputWait{};
  // The counter value at the execution loop's next check point, which its budget counts down
  // to; a field rather than a local, so that it takes no host register from the loop.
  int64_t checkLimit = 0;
  TrapCallback trapCallback = nullptr;
  void* trapContext = nullptr;
  bool m1WaitStates = false;
};
