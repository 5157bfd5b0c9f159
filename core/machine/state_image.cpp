// SPDX-License-Identifier: MIT
#include "core/machine/state_image.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/bus/state_stream.h"
#include "core/digest/crc32.h"
#include "core/digest/sha256.h"
#include "core/machine/console_machine.h"

namespace {

constexpr uint8_t kMagic[8] = {'Z', 'W', 'S', 'T', 'A', 'T', 'E', 0x1A};
// Byte offsets of the header's fields, each starting where the one before ends: the digest takes
// 32 bytes from 28, so the length is at 60. Saved states depend on them, so a moved field makes
// existing images unreadable.
constexpr size_t kVersionAt = 8;
constexpr size_t kEmulatorAt = 12;
constexpr size_t kEmulatorSize = 16;
constexpr size_t kDigestAt = 28;
constexpr size_t kLengthAt = 60;
constexpr size_t kChecksumAt = 64;
constexpr size_t kSavedAtAt = 68;
// The first format whose sound section holds the sound's place in emulated time.
constexpr uint32_t kEmulatedSoundFormat = 3;

constexpr StateSection kSessionSection{"SESN", "the session's state"};
// The 4-byte rate and the 8-byte pending sound, with 8 bytes for the section's own framing. It
// must match what SaveStateImage writes, because loading skips exactly this much to reach the
// machine's sections.
constexpr size_t kSessionSectionSize = 8 + 4 + 8;
// A period's cycles overrun by the instructions that cross its boundaries; the sound of
// that many more may be owed when a state is saved.
constexpr uint64_t kOverrunCycles = 1024;

// Assembled byte by byte, lowest first, so the image reads the same on a host of any byte order
// and `p` needs no alignment.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Read64(const uint8_t* p) {
  return static_cast<uint64_t>(Read32(p)) | (static_cast<uint64_t>(Read32(p + 4)) << 32);
}

void Write32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Write64(uint8_t* p, uint64_t value) {
  Write32(p, static_cast<uint32_t>(value));
  Write32(p + 4, static_cast<uint32_t>(value >> 32));
}

// Over every byte of the header but the checksum's own, and the payload behind it.
uint32_t Checksum(const uint8_t* image, size_t headerSize, size_t payloadLength) {
  Crc32 crc;
  crc.Update(image, kChecksumAt);
  // Resumes at byte 68, behind the 4 bytes of the checksum, and runs through the rest of the
  // header into the payload, which must follow it without a gap.
  crc.Update(image + kChecksumAt + 4, headerSize - kChecksumAt - 4 + payloadLength);
  return crc.Value();
}

// The most pending sound a session of `machine` can hold between two hand-outs: a period
// and its overrun, and the fraction of a sample.
uint64_t MostPendingAudio(const ConsoleMachine& machine, uint32_t rate) {
  // Pending sound is counted in samples times the CPU clock, which keeps fractions exact: each
  // cycle adds `rate`, and a whole sample is worth GetCpuClock(). With a rate of 50 and a clock of
  // 1000, 20 cycles make one sample.
  return uint64_t{rate} * (machine.GetLongestPeriod() + kOverrunCycles) + machine.GetCpuClock();
}

// The first bytes of a digest, enough to tell two cartridges apart in a message.
std::string ShortDigest(const CartridgeDigest& digest) {
  return DigestHex(digest).substr(0, 16) + "...";
}

std::string Size(size_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The session's section at the start of a payload of format 2 on, checked against what a session
// of `machine` can reach; `consumed` is its size.
bool ReadSessionPart(const ConsoleMachine& machine, const uint8_t* payload, size_t length,
                     SessionStatePart& part, size_t& consumed, std::string& problem) {
  // The reader is not applying, and `part` is filled before the checks run, so its values count
  // only when this returns true.
  StateReader in(payload, length, false);
  if (in.Begin(kSessionSection)) {
    part.audioRate = in.U32();
    part.audioPending = in.U64();
    in.Check(part.audioRate <= machine.GetCpuClock(),
             "a sound rate of " + std::to_string(part.audioRate) + " samples a second");
    in.Check(part.audioRate != 0 || part.audioPending == 0, "sound is owed without a sound rate");
    in.Check(part.audioRate == 0 || part.audioPending <= MostPendingAudio(machine, part.audioRate),
             "the sound not yet handed out (" +
                 std::to_string(part.audioPending / machine.GetCpuClock()) +
                 " samples) is more than a period of this machine makes");
    in.End();
  }
  problem = in.Problem();
  consumed = kSessionSectionSize;
  return problem.empty();
}

}  // namespace

CartridgeDigest DigestOfCartridge(const ConsoleMachine& machine) {
  const uint8_t* image = machine.GetCartridgeImage();
  // Without a cartridge the result is one fixed digest, so a state saved with none still matches a
  // machine that has none.
  if (image == nullptr || machine.GetCartridgeLength() == 0) return {};
  return Sha256Of(image, machine.GetCartridgeLength());
}

std::string DigestHex(const CartridgeDigest& digest) {
  return HexOf(digest);
}

const char* EmulatorVersion() {
  return ZW_VERSION;
}

int64_t StateTimeNow() {
  // The system clock counts from 1970-01-01 UTC.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

// Fills `header` only on success and `problem` only on failure. It checks neither the checksum nor
// whether the payload is all there, so `imageSize` may exceed `size`; LoadStateImage checks both.
bool ReadStateHeader(const uint8_t* data, size_t size, StateHeader& header, std::string* problem) {
  const auto refuse = [problem](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  if (data == nullptr || size == 0) return refuse("it is empty");
  // The size is tested first, as the comparison reads all eight bytes.
  if (size < sizeof(kMagic) || !std::equal(std::begin(kMagic), std::end(kMagic), data)) {
    return refuse("it is not a ZantorWin save state");
  }
  // The version decides the header's size but has to be read first, so the format 1 size is
  // required here and the size for the actual version below.
  if (size < kStateHeaderSizeV1) {
    return refuse("it is cut short: " + Size(size) + ", less than a state's header");
  }
  StateHeader read;
  read.version = Read32(data + kVersionAt);
  std::string writer(reinterpret_cast<const char*>(data + kEmulatorAt), kEmulatorSize);
  // A name that fills all 16 bytes has no terminator; find then returns npos and substr keeps the
  // whole name.
  writer = writer.substr(0, writer.find('\0'));
  for (char& c : writer) {
    // The name goes into messages, so anything but printable ASCII is replaced. Bytes from 0x80 up
    // are caught whether char is signed (below 0x20) or unsigned (above 0x7E).
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  read.emulator = writer;
  if (read.version < 1 || read.version > kStateFormatVersion) {
    return refuse("it is in save-state format " + std::to_string(read.version) +
                  " (written by ZantorWin " + writer + "); this version reads formats 1 to " +
                  std::to_string(kStateFormatVersion) + " only");
  }
  read.headerSize = read.version == 1 ? kStateHeaderSizeV1 : kStateHeaderSize;
  if (size < read.headerSize) {
    return refuse("it is cut short: " + Size(size) + ", less than a state's header");
  }
  const uint32_t length = Read32(data + kLengthAt);
  // Subtracting from the limit, not adding to the length, keeps a length near 4 GB from wrapping
  // around where size_t has 32 bits.
  if (length > kMaxStateImageSize - read.headerSize) {
    return refuse("it is damaged: its header announces " + Size(length) + " of state");
  }
  read.imageSize = read.headerSize + length;
  std::copy_n(data + kDigestAt, read.cartridge.size(), read.cartridge.begin());
  if (read.version != 1) {
    read.hasSavedAt = true;
    read.savedAt = static_cast<int64_t>(Read64(data + kSavedAtAt));
  }
  header = std::move(read);
  return true;
}

std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine) {
  return SaveStateImage(machine, DigestOfCartridge(machine));
}

std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine, const CartridgeDigest& digest) {
  return SaveStateImage(machine, digest, SessionStatePart{}, StateTimeNow());
}

std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine, const CartridgeDigest& digest,
                                    const SessionStatePart& session, int64_t savedAt) {
  std::vector<uint8_t> image(StateImageSize(machine));
  // For a machine that is not set up the size is 0, the call below writes nothing, and the result
  // is an empty vector.
  image.resize(SaveStateImage(machine, digest, session, savedAt, image));
  return image;
}

// Writes the image into the caller's buffer and returns its length, or 0 when the buffer is too
// small or the machine is not set up. The payload goes first, straight to its final place, because
// the header needs its length and checksum. After a failure the buffer may hold part of a payload.
size_t SaveStateImage(const ConsoleMachine& machine, const CartridgeDigest& digest,
                      const SessionStatePart& session, int64_t savedAt, std::span<uint8_t> out) {
  if (out.size() < kStateHeaderSize) return 0;
  uint8_t* image = out.data();
  StateWriter payload(image + kStateHeaderSize, out.size() - kStateHeaderSize);
  payload.Begin(kSessionSection);
  payload.U32(session.audioRate);
  // Only a session that holds its sound back for longer than a period owes more; a load
  // would refuse it.
  payload.U64(session.audioRate == 0
                  ? 0
                  : std::min(session.audioPending, MostPendingAudio(machine, session.audioRate)));
  payload.End();
  if (!machine.SaveState(payload) || payload.Overflowed()) return 0;
  const size_t length = payload.Size();

  std::copy(std::begin(kMagic), std::end(kMagic), image);
  Write32(image + kVersionAt, kStateFormatVersion);
  const char* version = EmulatorVersion();
  const size_t versionLength = std::min(std::strlen(version), kEmulatorSize);
  // Fills on from where the copy ended: a version of 5 characters gets 11 zeros, so nothing left
  // in a reused buffer shows up in the name.
  std::fill_n(std::copy_n(version, versionLength, image + kEmulatorAt),
              kEmulatorSize - versionLength, uint8_t{0});
  std::copy(digest.begin(), digest.end(), image + kDigestAt);
  Write32(image + kLengthAt, static_cast<uint32_t>(length));
  Write64(image + kSavedAtAt, static_cast<uint64_t>(savedAt));
  // Comes last, as it covers every other header field as well as the payload.
  Write32(image + kChecksumAt, Checksum(image, kStateHeaderSize, length));
  return kStateHeaderSize + length;
}

size_t StateImageSize(const ConsoleMachine& machine) {
  // A writer without a buffer only counts, so the size comes from the same code that saves.
  StateWriter counter(nullptr, 0);
  if (!machine.SaveState(counter)) return 0;
  return kStateHeaderSize + kSessionSectionSize + counter.Size();
}

size_t StateImageBound(const ConsoleMachine& machine) {
  const size_t size = StateImageSize(machine);
  // 0 is passed on as it is, so a caller can still tell that there is nothing to save.
  return size == 0 ? 0 : std::min(size + kStateImageGrowth, kMaxStateImageSize);
}

bool LoadStateImage(ConsoleMachine& machine, const uint8_t* data, size_t size,
                    std::string* problem) {
  return LoadStateImage(machine, DigestOfCartridge(machine), data, size, problem);
}

bool LoadStateImage(ConsoleMachine& machine, const CartridgeDigest& loaded, const uint8_t* data,
                    size_t size, std::string* problem) {
  return LoadStateImage(machine, loaded, data, size, problem, nullptr);
}

// Every check on the image comes before the machine changes, and ConsoleMachine::LoadState itself
// does a checking pass before it applies anything. A refused image therefore leaves both the
// machine and `session` as they were.
bool LoadStateImage(ConsoleMachine& machine, const CartridgeDigest& loaded, const uint8_t* data,
                    size_t size, std::string* problem, SessionStatePart* session) {
  const auto refuse = [problem](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  StateHeader header;
  if (!ReadStateHeader(data, size, header, problem)) return false;
  if (size < header.imageSize) {
    return refuse("it is cut short: " + Size(size) + " of the " + Size(header.imageSize) +
                  " its header announces");
  }
  const uint8_t* end = data + header.imageSize;
  // Zeros behind the image are accepted, so a state may sit in a larger zero-filled buffer: 1000
  // bytes of image in 1200 load if the last 200 are zero. The test above ensures that `end` lies
  // within the data.
  if (std::any_of(end, data + size, [](uint8_t byte) { return byte != 0; })) {
    return refuse("it is damaged: " + Size(static_cast<size_t>(data + size - end)) +
                  " follow the state its header announces");
  }
  const size_t length = header.imageSize - header.headerSize;
  // Checked before the digest is compared, so a damaged digest is reported as damage and not as
  // another cartridge.
  if (Read32(data + kChecksumAt) != Checksum(data, header.headerSize, length)) {
    return refuse("it is damaged: its checksum does not match its contents");
  }
  if (header.cartridge != loaded) {
    return refuse("it was saved with another cartridge (SHA-256 " + ShortDigest(header.cartridge) +
                  "), not the one loaded (" + ShortDigest(loaded) + ")");
  }
  const uint8_t* payload = data + header.headerSize;
  SessionStatePart part;
  size_t sessionSize = 0;
  std::string why;
  // Format 1 has no session section: `sessionSize` stays 0, the machine's sections start at the
  // payload's first byte, and `part` keeps its defaults.
  if (header.version != 1 && !ReadSessionPart(machine, payload, length, part, sessionSize, why)) {
    return refuse("its contents do not fit this machine: " + why);
  }
  // Formats 1 and 2 pass true here, which makes the machine start its sound mix afresh instead of
  // reading a section for it.
  if (!machine.LoadState(payload + sessionSize, length - sessionSize, &why,
                         header.version < kEmulatedSoundFormat)) {
    return refuse("its contents do not fit this machine: " + why);
  }
  if (session != nullptr) *session = part;
  return true;
}
