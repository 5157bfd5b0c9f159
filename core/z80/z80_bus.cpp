// SPDX-License-Identifier: MIT
// The CPU's side of the device bus: memory image, port maps and device table.
#include <algorithm>
#include <new>

#include "core/z80/z80_cpu.h"

namespace {
// Tells in a registration handle which of the two port maps the range went into.
constexpr uint32_t kInputRangeBit = 1u << 20;
constexpr uint32_t kOutputRangeBit = 1u << 21;
}  // namespace

uint32_t Z80Cpu::RegisterInputPorts(uint32_t first, uint32_t count, PortDevice* device) {
  return RegisterPorts(inputMap, first, count, device, kInputRangeBit);
}

uint32_t Z80Cpu::RegisterOutputPorts(uint32_t first, uint32_t count, PortDevice* device) {
  return RegisterPorts(outputMap, first, count, device, kOutputRangeBit);
}

// Claims a range of ports in one map for a device. Every refusal comes before the map or the
// device table is written, so a refused range leaves both as they were.
uint32_t Z80Cpu::RegisterPorts(std::array<int16_t, kPortCount>& map, uint32_t first, uint32_t count,
                               PortDevice* device, uint32_t directionBit) {
  first &= 0xFF;
  // Only eight bits are kept, so a count of 256 becomes 0 and is refused; one call covers at most
  // 255 ports.
  count &= 0xFF;
  if (device == nullptr) return 0;
  // A count of 0 would make the range end below its start; it names no port at all.
  if (count == 0 || first + count - 1 > 0xFF) return 0;
  // One port already taken, even by the same device, refuses the whole range.
  for (uint32_t port = first; port < first + count; ++port) {
    if (map[port] >= 0) return 0;
  }

  int index = -1;
  int firstFree = -1;
  // A device already in the table keeps its entry, so further ranges share it and Attach is not
  // called again. The tap's entry lies just past this loop's end and is never given out.
  for (int i = 0; i < kDeviceTableSize; ++i) {
    if (devices[i] == device) {
      index = i;
      break;
    }
    if (devices[i] == nullptr && firstFree < 0) firstFree = i;
  }
  if (index < 0) {
    if (firstFree < 0) return 0;
    if (device->Attach(static_cast<int>(first)) == 0) return 0;
    devices[firstFree] = device;
    index = firstFree;
  }

  for (uint32_t port = first; port < first + count; ++port) {
    map[port] = static_cast<int16_t>(index);
  }
  // Accesses go by the routes, not the maps, so the new range is unreachable until they are
  // rebuilt.
  Reroute();
  const auto unsignedIndex = static_cast<uint32_t>(index);
  // Index 3, first port 0xA0 and count 0x20 for input give 0x2010A003.
  return (unsignedIndex & 0xFF) | (first << 8) | ((unsignedIndex >> 8 & 1) << 16) | directionBit |
         (count << 24);
}

void Z80Cpu::ResetDevices() {
  for (int i = 0; i < kDeviceTableSize; ++i) {
    if (devices[i] != nullptr) devices[i]->Reset();
  }
}

// A bank switch maps a dozen pages at a time: without watched pages, no more than before.
int Z80Cpu::MapPage(int page, const uint8_t* read, uint8_t* write) {
  if (page < 0 || page >= kPageCount) return 0;
  readPages[page] = read;
  writePages[page] = write;
  const uintptr_t first = static_cast<uintptr_t>(page) << kPageShift;
  // The subtraction may wrap, which adding the address undoes: for page 5, first is 0x1400, and
  // address 0x1410 lands on read + 0x10. 0 is kept to mean no direct pointer.
  const uintptr_t readBase = read != nullptr ? reinterpret_cast<uintptr_t>(read) - first : 0;
  opcodeBases[page] = readBase;
  readBases[page] = readBase;
  if (page < kFetchPastTopPages) {
    // Address 0x10005 falls in entry 64; with 0x10000 taken off page 0's base it reaches that
    // page's byte 5.
    const uintptr_t pastTop = readBase != 0 ? readBase - kMemorySize : 0;
    opcodeBases[kPageCount + page] = pastTop;
    readBases[kPageCount + page] = pastTop;
  }
  writeBases[page] = write != nullptr ? reinterpret_cast<uintptr_t>(write) - first : 0;
  // The bases just written ignore the watch, so a watched page needs its own taken out again.
  if (pagesWatched) [[unlikely]]
    Rebase(page);
  return 1;
}

// The loop's maps of one page, its watched accesses taken out.
void Z80Cpu::Rebase(int page) {
  const uintptr_t first = static_cast<uintptr_t>(page) << kPageShift;
  const auto address = static_cast<uint16_t>(first);
  const uint8_t* read = readPages[page];
  uint8_t* write = writePages[page];
  const uintptr_t direct = read != nullptr ? reinterpret_cast<uintptr_t>(read) - first : 0;
  // Only the loop's base goes to 0. The page pointers stay, so an access that leaves the loop
  // still finds its memory.
  opcodeBases[page] = Watched(instructionWatch, address) ? 0 : direct;
  readBases[page] = Watched(readWatch, address) ? 0 : direct;
  writeBases[page] = write != nullptr && !Watched(writeWatch, address)
                         ? reinterpret_cast<uintptr_t>(write) - first
                         : 0;
  if (page < kFetchPastTopPages) {
    const auto pastTop = [](uintptr_t base) { return base != 0 ? base - kMemorySize : 0; };
    opcodeBases[kPageCount + page] = pastTop(opcodeBases[page]);
    readBases[kPageCount + page] = pastTop(readBases[page]);
  }
}

void Z80Cpu::SetWatch(CpuWatch* watcher) {
  watch = watcher;
  if (watcher == nullptr) {
    // The tap calls the watch without a null check, so the routes must leave it when the watcher
    // goes.
    WatchPorts(false);
    WatchPages(0, 0, 0);
  }
}

void Z80Cpu::WatchPages(uint64_t instructions, uint64_t reads, uint64_t writes) {
  if (watch == nullptr) instructions = reads = writes = 0;
  // A bit is set where any of the three masks differs: writes going from 0b0011 to 0b0110 rebase
  // pages 0 and 2 only. The new masks must be stored before Rebase, which reads them.
  const uint64_t changed =
      (instructions ^ instructionWatch) | (reads ^ readWatch) | (writes ^ writeWatch);
  instructionWatch = instructions;
  readWatch = reads;
  writeWatch = writes;
  pagesWatched = (instructions | reads | writes) != 0;
  for (int page = 0; page < kPageCount; ++page) {
    if ((changed >> page) & 1) Rebase(page);
  }
}

void Z80Cpu::MapFlat() {
  for (int page = 0; page < kPageCount; ++page) {
    // Before the image is allocated every page maps to null, and so to the memory handler.
    uint8_t* const block =
        memory ? memory.get() + (static_cast<uint32_t>(page) << kPageShift) : nullptr;
    MapPage(page, block, block);
  }
}

int Z80Cpu::WriteMemory(uint32_t address, uint8_t value) {
  WriteByte(static_cast<uint16_t>(address), value);
  return 1;
}

uint8_t Z80Cpu::ReadThroughHandler(uint16_t address) const {
  return memoryHandler != nullptr ? memoryHandler->ReadMemory(address) : uint8_t{0xFF};
}

void Z80Cpu::WriteThroughHandler(uint16_t address, uint8_t value) {
  if (memoryHandler != nullptr) memoryHandler->WriteMemory(address, value);
}

void Z80Cpu::FillMemory() {
  std::fill_n(memory.get(), kMemorySize, uint8_t{0xFF});
}

bool Z80Cpu::Initialize() {
  // A second call keeps the image and whatever pages are mapped now; only the first one maps it
  // flat.
  if (!memory) {
    memory.reset(new (std::nothrow) uint8_t[kMemorySize]);
    if (!memory) return false;
    MapFlat();
  }
  Reset();
  FillMemory();
  ResetDevices();
  return true;
}

void Z80Cpu::HardReset() {
  FillMemory();
  // The devices are reset while the registers and cycle counter still hold their old values;
  // Initialize clears those first.
  ResetDevices();
  Reset();
}

void Z80Cpu::DetachAll() {
  devices.fill(nullptr);
  // The fill also removed the tap, which the routes need if ports are still being watched.
  devices[kTapEntry] = tapDevice;
  inputMap.fill(-1);
  outputMap.fill(-1);
  Reroute();
}

uint8_t Z80Cpu::InputPort(uint8_t port) {
  const int16_t entry = inputRoutes[port];
  return entry < 0 ? uint8_t{0xFF} : devices[entry]->ReadPort(port);
}

void Z80Cpu::OutputPort(uint8_t port, uint8_t value) {
  const int16_t entry = outputRoutes[port];
  if (entry >= 0) devices[entry]->WritePort(port, value);
}

void Z80Cpu::WatchPorts(bool on) {
  portsWatched = on && watch != nullptr;
  Reroute();
}

void Z80Cpu::Reroute() {
  for (int port = 0; port < kPortCount; ++port) {
    // The maps keep the real entries while every route leads to the tap, which looks the device up
    // there; turning the watch off restores the routes from them.
    inputRoutes[port] = portsWatched ? kTapEntry : inputMap[port];
    outputRoutes[port] = portsWatched ? kTapEntry : outputMap[port];
  }
}

int Z80Cpu::SetTrapCallback(TrapCallback callback, void* context) {
  trapCallback = callback;
  trapContext = context;
  return 1;
}
