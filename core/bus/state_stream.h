// SPDX-License-Identifier: MIT
// The machine state's payload as the chips write and read it: a sequence of sections, each
// a four-letter tag, a 32-bit body length and the body, every number little-endian.
// Standard library only, header-only, so that every chip's library can use it.
//
// Loading is two passes over the same bytes (see ConsoleMachine::LoadState): a checking
// pass that only reads, then an applying pass. A chip's LoadState reads all of its section
// into locals, checks every value it will use as an index or a count, and assigns only when
// the reader is Applying(); so a refusal anywhere leaves the whole machine unchanged.
//
// A reader never reads past its data: a short or damaged payload sets the problem (the
// first one is kept), after which every read returns zeros and every check fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A device's section of the state, declared once in the device (a `kStateSection`): its
// four-letter tag and what it is called in a refusal ("the video processor's state").
struct StateSection {
  const char* tag;
  const char* what;
};

class StateWriter {
 public:
  // A payload of its own: `expected` is the size it will have, so that it is allocated once.
  explicit StateWriter(size_t expected = 0) { bytes.reserve(expected); }
  // Into `capacity` bytes of the caller's at `buffer`, allocating nothing (a front end's
  // save-state buffer); a payload that does not fit stops there, and Overflowed() says so.
  // A null buffer only counts: Size() is then the payload's size.
  StateWriter(uint8_t* buffer, size_t capacity) : fixed(true), buffer(buffer), capacity(capacity) {}

  // Opens a section; `tag` is four characters.
  void Begin(const char* tag) {
    Put(tag, 4);
    sectionStart = Size();
    U32(0);
  }
  void Begin(const StateSection& section) { Begin(section.tag); }
  // Closes the open section, writing its length.
  void End() {
    const auto length = static_cast<uint32_t>(Size() - sectionStart - 4);
    uint8_t* at = fixed ? buffer : bytes.data();
    if (at == nullptr || overflowed) return;
    for (int i = 0; i < 4; ++i) at[sectionStart + i] = static_cast<uint8_t>(length >> (8 * i));
  }

  void U8(uint8_t value) { Put(&value, 1); }
  void U16(uint16_t value) { Little(value, 2); }
  void U32(uint32_t value) { Little(value, 4); }
  void U64(uint64_t value) { Little(value, 8); }
  void Bytes(const uint8_t* data, size_t size) { Put(data, size); }
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& data) {
    Bytes(data.data(), N);
  }

  // The bytes written so far (of a payload of its own).
  const std::vector<uint8_t>& Data() const { return bytes; }
  std::vector<uint8_t> Take() { return std::move(bytes); }
  // How many bytes the payload has so far; in the caller's buffer, as far as they fit.
  size_t Size() const { return fixed ? at : bytes.size(); }
  bool Overflowed() const { return overflowed; }

 private:
  void Put(const void* data, size_t size) {
    const auto* from = static_cast<const uint8_t*>(data);
    if (!fixed) {
      bytes.insert(bytes.end(), from, from + size);
    } else if (buffer == nullptr) {
      at += size;
    } else if (!overflowed && size <= capacity - at) {
      std::memcpy(buffer + at, from, size);
      at += size;
    } else {
      overflowed = true;
    }
  }
  void Little(uint64_t value, int size) {
    uint8_t little[8];
    for (int i = 0; i < size; ++i) little[i] = static_cast<uint8_t>(value >> (8 * i));
    Put(little, static_cast<size_t>(size));
  }

  std::vector<uint8_t> bytes;
  bool fixed = false;
  uint8_t* buffer = nullptr;
  size_t capacity = 0;
  size_t at = 0;
  bool overflowed = false;
  size_t sectionStart = 0;
};

class StateReader {
 public:
  StateReader(const uint8_t* data, size_t size, bool applying)
      : data(data), size(data != nullptr ? size : 0), applying(applying) {}

  // Enters the next section, which must carry `tag`; `what` names it in problems ("the
  // video processor"). Until End, reads stay inside its body.
  bool Begin(const char* tag, const char* what) {
    section = what;
    if (!Ok()) return false;
    if (size - at < 8) return Fail("the state ends before " + section);
    if (std::memcmp(data + at, tag, 4) != 0) {
      return Fail(section + " is missing where the state should have it (section \"" +
                  Printable(data + at) + "\" instead of \"" + std::string(tag, 4) + "\")");
    }
    at += 4;
    limit = size;
    const uint32_t length = U32();
    if (length > size - at) return Fail(section + " is cut short");
    limit = at + length;
    return true;
  }
  bool Begin(const StateSection& expected) { return Begin(expected.tag, expected.what); }
  // Leaves the section, which must have been read to its last byte.
  bool End() {
    if (!Ok()) return false;
    if (at != limit)
      return Fail(section + " has " + std::to_string(limit - at) + " bytes too many");
    limit = size;
    return true;
  }

  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  // `count` bytes in place; null (and the problem set) when the section has fewer.
  const uint8_t* Bytes(size_t count) {
    if (!Ok()) return nullptr;
    if (count > limit - at) {
      Fail(section + " is cut short");
      return nullptr;
    }
    const uint8_t* start = data + at;
    at += count;
    return start;
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& out) {
    const uint8_t* in = Bytes(N);
    if (in != nullptr) std::memcpy(out.data(), in, N);
  }

  // A value read is out of its range: the state is refused with `what` ("its address 5000
  // is past the 16 KB of video memory").
  bool Check(bool condition, const std::string& what) {
    if (!Ok()) return false;
    return condition || Fail(section + ": " + what);
  }

  bool Ok() const { return problem.empty(); }
  bool Applying() const { return applying && Ok(); }
  bool AtEnd() const { return at == size; }
  // Whether the open section has been read to its last byte (a section that grew keeps
  // reading its earlier, shorter layout).
  bool AtSectionEnd() const { return at == limit; }
  // What is wrong, as a clause; empty while Ok.
  const std::string& Problem() const { return problem; }
  bool Fail(const std::string& why) {
    if (problem.empty()) problem = why;
    return false;
  }

 private:
  uint64_t Little(int count) {
    const uint8_t* in = Bytes(static_cast<size_t>(count));
    if (in == nullptr) return 0;
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
  }
  static std::string Printable(const uint8_t* tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += (tag[i] >= 0x20 && tag[i] < 0x7F) ? char(tag[i]) : '?';
    return text;
  }

  const uint8_t* data;
  size_t size;
  size_t at = 0;
  size_t limit = size;
  bool applying;
  std::string section = "the state";
  std::string problem;
};
