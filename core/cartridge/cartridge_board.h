// SPDX-License-Identifier: MIT
// A cartridge board: the ROM it carries and how that ROM, and whatever else the board holds,
// shows in the cartridge area 0x8000-0xFFFF.
//
// A board lays its ROM out on the area's 1 KB pages through CartridgePages, which the memory
// map offers it: a page either shows ROM bytes directly (the CPU reads them through a
// pointer, with no call), or sends every access to the board's ReadMemory and WriteMemory
// (for accesses with side effects: bank selects, a serial EEPROM). Pages a board leaves
// alone read 0xFF. Writes to ROM pages are ignored.
//
// Each board is one class in its own file pair, with the statics the table of boards takes
// it by (see cartridge_boards.h): kName, kMinLength and kMaxLength (the image lengths its
// rule looks at), Refusal (why an image is not for it) and Make, and kByNameOnly for a kind
// the rules never choose.
//
// Threads: as the ConsoleMachine that holds the board; the handlers run on the thread inside
// Run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class SerialEeprom;
class StateReader;
class StateWriter;

// The cartridge area's pages as the memory map offers them to a board. Addresses and sizes
// are whole 1 KB pages inside 0x8000-0xFFFF; the part of a range outside it is ignored.
class CartridgePages {
 public:
  static constexpr uint32_t kPageSize = 0x400;

  // Shows `size` bytes of `rom` (kept by the board while shown) from `address` on; with a
  // null `rom` those pages read 0xFF.
  virtual void ShowRom(uint16_t address, const uint8_t* rom, uint32_t size) = 0;
  // Sends every access to the `size` bytes from `address` on to the board's handlers.
  // `shown`: what a look without side effects (a memory dump, a debugger) sees there.
  virtual void HandleAccesses(uint16_t address, const uint8_t* shown, uint32_t size) = 0;

 protected:
  ~CartridgePages() = default;
};

class CartridgeBoard {
 public:
  static constexpr uint16_t kAreaStart = 0x8000;
  static constexpr uint32_t kBankSize = 0x4000;

  virtual ~CartridgeBoard() = default;
  CartridgeBoard(const CartridgeBoard&) = delete;
  CartridgeBoard& operator=(const CartridgeBoard&) = delete;

  // As reports name the board ("standard", "megacart").
  virtual const char* GetName() const = 0;

  // Lays the ROM out on `pages` as the board stands, and keeps `pages` for the board's own
  // changes (a select) until the next call. The memory map calls it when the board goes in
  // and whenever the whole area is mapped again.
  void MapOnto(CartridgePages& onto) {
    pages = &onto;
    Map();
  }
  // The accesses of the pages the board handles; `address` is the CPU's.
  virtual uint8_t ReadMemory(uint16_t) { return 0xFF; }
  virtual void WriteMemory(uint16_t, uint8_t) {}
  // Back to the power-on state (a MegaCart's bank 0), remapping what that changes.
  virtual void Reset() {}

  // Banks, for reports and dumps; 0 for a board without banks.
  virtual uint32_t GetBanks() const { return 0; }
  virtual uint32_t GetSelectedBank() const { return 0; }

  // The EEPROM a board carries for saved games, which the host keeps per cartridge; null
  // for a board without one.
  virtual SerialEeprom* GetEeprom() { return nullptr; }
  virtual const SerialEeprom* GetEeprom() const { return nullptr; }
  // Puts in the bytes the host kept for the EEPROM (as they are, a MAME nvram file's
  // layout). False, with `problem` saying why as a clause and nothing changed, when they
  // cannot be this board's: no EEPROM, or another size than its part holds.
  virtual bool TakeEepromBytes(const uint8_t*, uint32_t, std::string* problem) {
    if (problem != nullptr) *problem = "the cartridge's board has no EEPROM";
    return false;
  }

  // The board's part of the machine state. It sits inside the memory map's section "MEM ",
  // between the module's switches and the RAMs. Every board writes a 32-bit word there
  // first, its selected bank (0 where it has none, as a machine without a cartridge writes
  // too), so that the section keeps one layout up to that word. A board with more state of
  // its own (an EEPROM's bytes, the phase of its serial bus) writes it right after the word,
  // in the same section; the section's length then follows the board, as a state follows
  // the cartridge it was saved with anyway. LoadState follows StateReader's rule: read,
  // check every value, assign (and remap) only when the reader is Applying(). The defaults
  // serve a board without banks: the word 0.
  virtual void SaveState(StateWriter& out) const;
  virtual bool LoadState(StateReader& in);
  // Reads the bank word and checks it is one of `banks` (0 where there are none); whether
  // to assign it.
  static bool ReadBank(StateReader& in, uint32_t banks, uint32_t& bank);

  // The board's ROM: the image, then 0xFF up to the size the board lays out. The digest of
  // a save state's cartridge is taken over its first GetImageLength() bytes.
  const uint8_t* GetRom() const { return rom.get(); }
  uint32_t GetImageLength() const { return length; }

 protected:
  CartridgeBoard(std::unique_ptr<uint8_t[]> image, uint32_t imageLength)
      : rom(std::move(image)), length(imageLength) {}

  // Lays out the whole area through the pages kept by MapOnto.
  virtual void Map() = 0;
  // The two of CartridgePages, on the kept pages; nothing before the first MapOnto.
  void ShowRom(uint16_t address, const uint8_t* bytes, uint32_t size) {
    if (pages != nullptr) pages->ShowRom(address, bytes, size);
  }
  void HandleAccesses(uint16_t address, const uint8_t* shown, uint32_t size) {
    if (pages != nullptr) pages->HandleAccesses(address, shown, size);
  }

  // For the boards' rules and factories: whether `at` holds a cartridge header (AA 55 or
  // 55 AA); its two bytes as text ("AA 55"); the image copied into `size` bytes (at least
  // `imageLength`) with 0xFF after it, or null without the memory.
  static bool HasHeader(const uint8_t* at);
  static std::string HeaderBytes(const uint8_t* at);
  static std::unique_ptr<uint8_t[]> CopyImage(const uint8_t* data, uint32_t imageLength,
                                              uint32_t size);

 private:
  std::unique_ptr<uint8_t[]> rom;
  uint32_t length;
  CartridgePages* pages = nullptr;
};
