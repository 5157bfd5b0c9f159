// SPDX-License-Identifier: MIT
// State images and files: what a load refuses and why, that a refusal changes nothing, the
// payload's checks against damage that a checksum would not see, the header's digest and
// checksum against OpenSSL and zlib (which wrote the states of earlier versions), and the
// atomic write.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "host/state/state_file.h"
#include "tests/support/earlier_states.h"
#include "tests/support/state_rig.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kDemo = std::string(ZW_BIN_DIR) + "/demo.rom";
const std::string kOther = std::string(ZW_TESTDATA_DIR) + "/roms/cvbasic_example.rom";

uint32_t Read32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Write32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr size_t kSessionPartSize = 20;  // "SESN", its length, the rate and the sound owed

// The image with its payload replaced and the header made consistent again, as a forger
// (or a bug) would write it: only the payload's own checks can refuse it. The checksum
// covers every byte but its own.
std::vector<uint8_t> Reseal(std::vector<uint8_t> image, const std::vector<uint8_t>& payload) {
  const size_t header = Read32(&image[8]) == 1 ? kStateHeaderSizeV1 : kStateHeaderSize;
  image.resize(header);
  image.insert(image.end(), payload.begin(), payload.end());
  Write32(&image[60], static_cast<uint32_t>(payload.size()));
  uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), 64);
  crc = crc32(crc, image.data() + 68, static_cast<uInt>(image.size() - 68));
  Write32(&image[64], static_cast<uint32_t>(crc));
  return image;
}

// The session's part of a payload: the sound rate and the sound owed.
std::vector<uint8_t> SessionPart(uint32_t rate, uint64_t pending) {
  std::vector<uint8_t> part = {'S', 'E', 'S', 'N', 12, 0, 0, 0};
  for (int i = 0; i < 4; ++i) part.push_back(static_cast<uint8_t>(rate >> (8 * i)));
  for (int i = 0; i < 8; ++i) part.push_back(static_cast<uint8_t>(pending >> (8 * i)));
  return part;
}

// A payload's controllers' section as formats 1 to 3 have it: the mode alone (hand
// controllers in both ports, whose type numbers follow it now).
std::vector<uint8_t> WithModeAlone(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> earlier = earlier_states::EarlierControllersLayout(payload);
  EXPECT_EQ(earlier.size() + 2, payload.size()) << "no controllers' section of hand controllers";
  return earlier;
}

// The image as the format's description has it, the header filled in field by field, with
// OpenSSL's SHA-256 of the cartridge and zlib's CRC-32: the current format or formats 2 and 3
// with a fresh session part and `savedAt`, or format 1 as earlier versions wrote it.
std::vector<uint8_t> ReferenceImage(const ConsoleMachine& machine, uint32_t format,
                                    int64_t savedAt = 0) {
  std::vector<uint8_t> payload = format == 1 ? std::vector<uint8_t>{} : SessionPart(0, 0);
  const std::vector<uint8_t> machinePart =
      format < 3   ? earlier_states::EarlierSoundLayout(WithModeAlone(machine.SaveState()))
      : format < 4 ? WithModeAlone(machine.SaveState())
                   : machine.SaveState();
  payload.insert(payload.end(), machinePart.begin(), machinePart.end());
  std::vector<uint8_t> image(format == 1 ? kStateHeaderSizeV1 : kStateHeaderSize, 0);
  const std::string magic = "ZWSTATE\x1A";
  std::copy(magic.begin(), magic.end(), image.begin());
  Write32(&image[8], format);
  const std::string version = EmulatorVersion();
  std::copy(version.begin(), version.end(), &image[12]);
  unsigned int length = 0;
  EVP_Digest(machine.GetCartridgeImage(), machine.GetCartridgeLength(), &image[28], &length,
             EVP_sha256(), nullptr);
  EXPECT_EQ(length, 32u);
  if (format != 1) {
    Write32(&image[68], static_cast<uint32_t>(savedAt));
    Write32(&image[72], static_cast<uint32_t>(static_cast<uint64_t>(savedAt) >> 32));
  }
  return Reseal(image, payload);
}

// Where two states part, for a readable failure: -1 when they are equal.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a == b) return -1;
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return static_cast<long>(common);
}

class StateFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(source.Ok() && target.Ok());
    source.RunFrames(90);
    image = SaveStateImage(source.machine);
    ASSERT_GT(image.size(), kStateHeaderSize);
    target.RunFrames(30);
    before = target.machine.SaveState();
  }
  // The target refuses `bytes` with a problem containing `reason`, and is unchanged.
  void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& reason) {
    std::string problem;
    EXPECT_FALSE(LoadStateImage(target.machine, bytes.data(), bytes.size(), &problem));
    EXPECT_NE(problem.find(reason), std::string::npos) << problem;
    EXPECT_EQ(FirstDifference(target.machine.SaveState(), before), -1)
        << "a refused state changed the machine";
  }

  StateRig source{kDemo};
  StateRig target{kDemo};
  std::vector<uint8_t> image;
  std::vector<uint8_t> before;
  TempDir dir{"zw-state"};
};

TEST_F(StateFile, FileLoadsIntoAnotherMachineOfTheSameCartridge) {
  const std::string path = dir / "slot.state";
  std::string problem;
  ASSERT_TRUE(SaveStateFile(source.machine, path, &problem)) << problem;
  EXPECT_EQ(Entries(dir.path.string()), std::vector<std::string>{"slot.state"});
  EXPECT_EQ(ReadFile(path), std::string(image.begin(), image.end()));
  ASSERT_TRUE(LoadStateFile(target.machine, path, &problem)) << problem;
  EXPECT_EQ(target.machine.SaveState(), source.machine.SaveState());
  // A front end's fixed-size buffer: zeros after the state are no damage.
  std::vector<uint8_t> padded = image;
  padded.resize(kMaxStateImageSize, 0);
  EXPECT_TRUE(LoadStateImage(target.machine, padded.data(), padded.size(), &problem)) << problem;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[12])), EmulatorVersion());
}

TEST_F(StateFile, RefusalsNameTheReasonAndChangeNothing) {
  StateRig other(kOther);
  ASSERT_TRUE(other.Ok());
  other.RunFrames(20);
  const std::vector<uint8_t> otherImage = SaveStateImage(other.machine);

  std::vector<uint8_t> version = image;
  Write32(&version[8], kStateFormatVersion + 1);
  std::vector<uint8_t> truncated(image.begin(), image.end() - 100);
  std::vector<uint8_t> headerOnly(image.begin(), image.begin() + 40);
  std::vector<uint8_t> flipped = image;
  flipped[kStateHeaderSize + 500] ^= 0x10;
  std::vector<uint8_t> flippedHeader = image;
  flippedHeader[30] ^= 0x01;  // in the cartridge's digest
  std::vector<uint8_t> trailing = image;
  trailing.push_back(0x42);
  std::vector<uint8_t> huge = image;
  Write32(&huge[60], 0x7FFFFFFF);
  const std::string text = "not a state at all\n";

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"another cartridge", otherImage, "saved with another cartridge"},
      {"an unknown format version", version, "format 5 (written by ZantorWin 0.1)"},
      {"a truncated payload", truncated, "cut short"},
      {"a truncated header", headerOnly, "less than a state's header"},
      {"a flipped payload byte", flipped, "checksum does not match"},
      {"a flipped header byte", flippedHeader, "checksum does not match"},
      {"bytes after the state", trailing, "1 byte follow the state"},
      {"an impossible length", huge, "its header announces"},
      {"another kind of file", std::vector<uint8_t>(text.begin(), text.end()),
       "not a ZantorWin save state"},
      {"nothing", {}, "it is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.bytes, c.reason);
  }

  // The same through files, and what only a file can be.
  const std::string emptyFile = dir.Write("empty.state", std::vector<uint8_t>{});
  const std::string flippedFile = dir.Write("flipped.state", flipped);
  std::filesystem::create_directory(dir / "folder.state");
  const struct {
    std::string path;
    const char* reason;
  } files[] = {
      {emptyFile, "the file is empty"},
      {dir / "folder.state", "it is a directory"},
      {dir / "missing.state", "does not exist"},
      {flippedFile, "checksum does not match"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    std::string problem;
    EXPECT_FALSE(LoadStateFile(target.machine, f.path, &problem));
    EXPECT_NE(problem.find(f.reason), std::string::npos) << problem;
    EXPECT_EQ(target.machine.SaveState(), before);
  }
}

// Values the chips would index with, or sections out of place, in a payload whose checksum
// is right: each is refused with nothing changed, or (where any value is valid) loaded.
TEST_F(StateFile, DamagedPayloadsAreRefusedWholeOrLoadedWhole) {
  // The machine's sections, behind the session's part.
  const std::vector<uint8_t> session(image.begin() + kStateHeaderSize,
                                     image.begin() + kStateHeaderSize + kSessionPartSize);
  const std::vector<uint8_t> payload(image.begin() + kStateHeaderSize + kSessionPartSize,
                                     image.end());
  const auto sealed = [&](const std::vector<uint8_t>& machinePart) {
    std::vector<uint8_t> whole = session;
    whole.insert(whole.end(), machinePart.begin(), machinePart.end());
    return Reseal(image, whole);
  };
  // Every byte of the small sections and of the fields after the bulk of VRAM; the bulk
  // itself (any value is a valid memory byte) only at its start.
  std::vector<size_t> positions;
  for (size_t at = 0; at + 8 <= payload.size();) {
    const uint32_t length = Read32(&payload[at + 4]);
    const bool output = std::memcmp(&payload[at], "SND ", 4) == 0;
    const size_t tail = length >= 1024 ? length % 1024 : length;
    for (size_t i = at; i < at + 8 + length; ++i) {
      const size_t body = i - at - 8;
      // The sound output's clock and rate (its first 8 bytes) are the host's: a state of
      // another one starts the sound afresh rather than loading whole.
      if (output && body < 8) continue;
      if (i < at + 12 || i >= at + 8 + length - tail) positions.push_back(i);
    }
    at += 8 + length;
  }
  size_t refused = 0;
  for (const size_t at : positions) {
    for (const uint8_t value : {uint8_t{0xFF}, uint8_t(payload[at] + 1)}) {
      std::vector<uint8_t> damaged = payload;
      damaged[at] = value;
      const std::vector<uint8_t> bytes = sealed(damaged);
      std::string problem;
      if (LoadStateImage(target.machine, bytes.data(), bytes.size(), &problem)) {
        // Loaded whole: the machine holds exactly what was given.
        EXPECT_EQ(FirstDifference(target.machine.SaveState(), damaged), -1) << "at byte " << at;
        ASSERT_TRUE(target.machine.LoadState(before.data(), before.size()));
      } else {
        ++refused;
        EXPECT_NE(problem.find("do not fit this machine"), std::string::npos) << problem;
        ASSERT_EQ(FirstDifference(target.machine.SaveState(), before), -1)
            << "at byte " << at << ": " << problem;
      }
    }
  }
  EXPECT_GT(refused, positions.size() / 2);
  // Every shorter payload, sealed as if whole.
  for (size_t size = 0; size < payload.size(); size += 211) {
    const std::vector<uint8_t> cut(payload.begin(), payload.begin() + size);
    ExpectRefused(sealed(cut), "do not fit this machine");
  }
}

// Counts a state carries go up to what a running machine reaches and no further: the
// scheduler's period left to the period of the machine's frequency, the sound chips'
// counters to their longest periods, the sound's place within a sample to the clock.
TEST_F(StateFile, CountsStopWhereARunningMachineStops) {
  const struct {
    const char* name;
    const char* tag;
    size_t at;  // in the section's body
    int bytes;
    uint64_t last;  // the largest value a running machine holds
  } counts[] = {
      {"the period left", "SCHD", 0, 4, ConsoleMachine::kDefaultPeriodCycles},
      {"tone 0's count", "PSG ", 12, 2, 0x400},
      {"the noise's count", "PSG ", 21, 2, 2 * 0x400},
      {"the place between two steps", "PSG ", 27, 1, SoundGenerator::kCyclesPerTick - 1},
      {"tone A's counter", "AY  ", 19, 2, 0xFFE},
      {"tone C's counter", "AY  ", 23, 2, 0xFFE},
      {"the noise counter", "AY  ", 26, 2, 61},
      {"the envelope counter", "AY  ", 32, 4, 2 * 0xFFFF - 1},
      {"the envelope's step", "AY  ", 36, 1, 47},
      {"the sound's place within a sample", "SND ", 8, 8, ConsoleMachine::kCpuClock - 1},
  };
  const std::vector<uint8_t> payload = source.machine.SaveState();
  for (const auto& c : counts) {
    SCOPED_TRACE(c.name);
    size_t section = 0;
    while (section + 8 <= payload.size() && std::memcmp(&payload[section], c.tag, 4) != 0) {
      section += 8 + Read32(&payload[section + 4]);
    }
    ASSERT_LE(section + 8 + c.at + c.bytes, payload.size());
    for (const uint64_t value : {c.last, c.last + 1}) {
      std::vector<uint8_t> edited = payload;
      for (int i = 0; i < c.bytes; ++i) {
        edited[section + 8 + c.at + i] = static_cast<uint8_t>(value >> (8 * i));
      }
      std::string problem;
      const bool loaded = target.machine.LoadState(edited.data(), edited.size(), &problem);
      EXPECT_EQ(loaded, value == c.last) << value << ": " << problem;
      if (loaded) {
        ASSERT_TRUE(target.machine.LoadState(before.data(), before.size()));
      } else {
        EXPECT_EQ(target.machine.SaveState(), before);
      }
    }
  }
}

TEST_F(StateFile, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaryOne) {
  const std::string path = dir / "slot-1.state";
  const std::vector<uint8_t> first(1000, 0x11);
  const std::vector<uint8_t> second(10, 0x22);
  std::string problem;
  ASSERT_TRUE(WriteFileAtomically(path, first.data(), first.size(), &problem)) << problem;
  ASSERT_TRUE(WriteFileAtomically(path, second.data(), second.size(), &problem)) << problem;
  EXPECT_EQ(ReadFile(path), std::string(10, '\x22'));
  EXPECT_EQ(Entries(dir.path.string()), std::vector<std::string>{"slot-1.state"});
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << "the umask decides, as for any file";

  EXPECT_FALSE(WriteFileAtomically(dir / "no/such/dir/x.state", first.data(), 1, &problem));
  EXPECT_NE(problem.find("cannot create a file in"), std::string::npos) << problem;
  // A directory in the way is not replaced.
  std::filesystem::create_directory(dir / "taken");
  EXPECT_FALSE(WriteFileAtomically(dir / "taken", first.data(), 1, &problem));
  EXPECT_NE(problem.find("cannot rename"), std::string::npos) << problem;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  EXPECT_EQ(Entries(dir.path.string()), (std::vector<std::string>{"slot-1.state", "taken"}));
}

// Cartridges of each board (plain, MegaCart, the module's) and lengths: the new image is the
// reference byte for byte, the reference loads, a format 1 image as earlier versions wrote
// it loads as well, and the digest names the cartridge as OpenSSL does (the desktop program
// keeps its slots in a directory of that name).
TEST(StateImage, HeaderIsTheOneTheFormatDescribes) {
  const std::string roms = std::string(ZW_TESTDATA_DIR) + "/roms/";
  // 2038-01-19 03:14:08 UTC, past 32 bits.
  constexpr int64_t kSavedAt = int64_t{1} << 31;
  for (const std::string& cartridge :
       {kDemo, kOther, roms + "cvbasic_bank_128k.rom", roms + "pvcollib_megacart_64k.rom",
        roms + "pvcollib_sgmtest.rom"}) {
    SCOPED_TRACE(cartridge);
    StateRig source(cartridge);
    StateRig target(cartridge);
    ASSERT_TRUE(source.Ok() && target.Ok());
    source.RunFrames(45);
    const CartridgeDigest digest = DigestOfCartridge(source.machine);
    const std::vector<uint8_t> reference =
        ReferenceImage(source.machine, kStateFormatVersion, kSavedAt);
    EXPECT_EQ(FirstDifference(SaveStateImage(source.machine, digest, {}, kSavedAt), reference), -1);
    // The same bytes written into a caller's larger buffer, nothing past them; one byte too
    // few is refused.
    EXPECT_EQ(StateImageSize(source.machine), reference.size());
    EXPECT_EQ(StateImageBound(source.machine), reference.size() + kStateImageGrowth);
    std::vector<uint8_t> buffer(reference.size() + 100, 0xA5);
    ASSERT_EQ(SaveStateImage(source.machine, digest, {}, kSavedAt, buffer), reference.size());
    EXPECT_EQ(FirstDifference({buffer.begin(), buffer.begin() + reference.size()}, reference), -1);
    EXPECT_EQ(buffer.back(), 0xA5);
    EXPECT_EQ(SaveStateImage(source.machine, digest, {}, kSavedAt,
                             std::span(buffer).first(reference.size() - 1)),
              0u);

    CartridgeDigest expected{};
    unsigned int length = 0;
    EVP_Digest(source.machine.GetCartridgeImage(), source.machine.GetCartridgeLength(),
               expected.data(), &length, EVP_sha256(), nullptr);
    EXPECT_EQ(digest, expected);
    std::string hex;
    for (const uint8_t byte : expected) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", byte);
      hex += pair;
    }
    EXPECT_EQ(DigestHex(digest), hex);

    for (const uint32_t format : {1u, 2u, 3u, kStateFormatVersion}) {
      SCOPED_TRACE(format);
      const std::vector<uint8_t> image = format == kStateFormatVersion
                                             ? reference
                                             : ReferenceImage(source.machine, format, kSavedAt);
      StateHeader header;
      std::string problem;
      ASSERT_TRUE(ReadStateHeader(image.data(), image.size(), header, &problem)) << problem;
      EXPECT_EQ(header.version, format);
      EXPECT_EQ(header.imageSize, image.size());
      EXPECT_EQ(header.cartridge, expected);
      EXPECT_EQ(header.emulator, EmulatorVersion());
      EXPECT_EQ(header.hasSavedAt, format >= 2);
      EXPECT_EQ(header.savedAt, format >= 2 ? kSavedAt : 0);

      target.machine.Reset();
      SessionStatePart session{48000, 12345};
      ASSERT_TRUE(
          LoadStateImage(target.machine, digest, image.data(), image.size(), &problem, &session))
          << problem;
      EXPECT_EQ(session, SessionStatePart{}) << "a fresh sound clock";
      // Format 3's sound holds its place; its controllers are the hand controllers.
      if (format >= 3) {
        EXPECT_EQ(target.machine.SaveState(), source.machine.SaveState());
        continue;
      }
      // An earlier format's sound starts afresh from its registers.
      EXPECT_EQ(earlier_states::WithoutSound(target.machine.SaveState()),
                earlier_states::WithoutSound(source.machine.SaveState()));
      for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(target.machine.GetSoundGenerator().GetAttenuation(channel),
                  source.machine.GetSoundGenerator().GetAttenuation(channel));
        EXPECT_EQ(target.machine.GetSoundGenerator().GetPeriod(channel),
                  source.machine.GetSoundGenerator().GetPeriod(channel));
      }
      for (int reg = 0; reg < 16; ++reg) {
        EXPECT_EQ(target.machine.GetAy8910().GetRegister(reg),
                  source.machine.GetAy8910().GetRegister(reg));
      }
    }
  }
}

// The saved-at time, from a file's first bytes; what is no state says why.
TEST(StateImage, TheTimeOfSavingIsReadFromTheHeaderAlone) {
  StateRig rig(kDemo);
  ASSERT_TRUE(rig.Ok());
  TempDir dir("zw-state-header");
  const int64_t before = StateTimeNow();
  const std::vector<uint8_t> image = SaveStateImage(rig.machine);
  StateHeader header;
  std::string problem;
  ASSERT_TRUE(ReadStateHeader(image.data(), kStateHeaderSize, header, &problem)) << problem;
  EXPECT_GE(header.savedAt, before);
  EXPECT_LE(header.savedAt, StateTimeNow());
  EXPECT_NEAR(static_cast<double>(header.savedAt), static_cast<double>(std::time(nullptr)), 5.0);

  // Only the header of a file is needed: one cut short after it still tells its time.
  const std::vector<uint8_t> start(image.begin(), image.begin() + kStateHeaderSize);
  const std::string cut = dir.Write("cut.state", start);
  StateHeader fromFile;
  ASSERT_TRUE(ReadStateFileHeader(cut, fromFile, &problem)) << problem;
  EXPECT_EQ(fromFile.savedAt, header.savedAt);

  const std::string text = "not a state at all\n";
  const struct {
    std::string path;
    const char* reason;
  } refusals[] = {
      {dir.Write("short.state", std::vector<uint8_t>(image.begin(), image.begin() + 70)),
       "less than a state's header"},
      {dir.Write("text.state", std::vector<uint8_t>(text.begin(), text.end())),
       "not a ZantorWin save state"},
      {dir.Write("empty.state", std::vector<uint8_t>{}), "the file is empty"},
      {dir / "missing.state", "does not exist"},
      {"/dev/zero", "not a regular file"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.path);
    EXPECT_FALSE(ReadStateFileHeader(r.path, fromFile, &problem));
    EXPECT_NE(problem.find(r.reason), std::string::npos) << problem;
  }
}

// The session's part is checked as the machine's sections are: a sound clock no running
// session reaches is refused with nothing changed; one that is reachable comes back.
TEST_F(StateFile, TheSessionsPartIsBounded) {
  const std::vector<uint8_t> machinePart(image.begin() + kStateHeaderSize + kSessionPartSize,
                                         image.end());
  const auto with = [&](const std::vector<uint8_t>& session) {
    std::vector<uint8_t> payload = session;
    payload.insert(payload.end(), machinePart.begin(), machinePart.end());
    return Reseal(image, payload);
  };
  constexpr uint64_t kClock = ConsoleMachine::kCpuClock;
  // A period's sound at 48 kHz: a frame's cycles of it, owed.
  const uint64_t period = uint64_t{48000} * ConsoleMachine::kDefaultPeriodCycles;
  const struct {
    const char* name;
    std::vector<uint8_t> session;
    const char* reason;  // null: loads
  } cases[] = {
      {"a period owed", SessionPart(48000, period + kClock - 1), nullptr},
      {"a second owed", SessionPart(48000, 48000 * kClock), "(48000 samples) is more than"},
      {"1,000 seconds owed", SessionPart(48000, 48000 * kClock * 1000), "is more than a period"},
      {"everything owed", SessionPart(48000, ~uint64_t{0}), "is more than a period"},
      {"sound owed without a rate", SessionPart(0, 1), "without a sound rate"},
      {"a rate past the clock", SessionPart(kClock + 1, 0), "a sound rate of 3579546"},
      {"a longer section",
       [] {
         std::vector<uint8_t> part = SessionPart(48000, 0);
         part[4] = 13;
         part.push_back(0);
         return part;
       }(),
       "the session's state has 1 bytes too many"},
      {"no session's part", {}, "instead of \"SESN\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = with(c.session);
    if (c.reason != nullptr) {
      ExpectRefused(bytes, c.reason);
      continue;
    }
    SessionStatePart part;
    std::string problem;
    ASSERT_TRUE(LoadStateImage(target.machine, DigestOfCartridge(target.machine), bytes.data(),
                               bytes.size(), &problem, &part))
        << problem;
    EXPECT_EQ(part.audioRate, 48000u);
    EXPECT_EQ(part.audioPending, period + kClock - 1);
    ASSERT_TRUE(target.machine.LoadState(before.data(), before.size()));
  }
}

TEST(StateImage, LargestMachineFitsTheFixedSize) {
  StateRig rig(kDemo);
  ASSERT_TRUE(rig.Ok());
  EXPECT_LE(SaveStateImage(rig.machine).size(), kMaxStateImageSize);
  ConsoleMachine bare;
  EXPECT_TRUE(SaveStateImage(bare).empty());
  EXPECT_EQ(StateImageBound(bare), 0u);
  std::string problem;
  EXPECT_FALSE(SaveStateFile(bare, "/nonexistent/x", &problem));
  EXPECT_EQ(problem, "the machine is not set up");
}

// A state holds the hardware as it was: the module comes with it, and the setting takes
// over again at the next reset, as it does for every change of it.
TEST(StateImage, TheModuleComesWithTheStateUntilTheNextReset) {
  const std::string sgmtest = std::string(ZW_TESTDATA_DIR) + "/roms/pvcollib_sgmtest.rom";
  StateRig with(sgmtest, false, true);
  StateRig without(sgmtest, false, false);
  ASSERT_TRUE(with.Ok() && without.Ok());
  with.RunFrames(60);
  ASSERT_TRUE(with.machine.GetMemoryMap().IsUpperRamOn());
  const std::vector<uint8_t> image = SaveStateImage(with.machine);
  std::string problem;
  ASSERT_TRUE(LoadStateImage(without.machine, image.data(), image.size(), &problem)) << problem;
  EXPECT_TRUE(without.machine.IsSuperGameModulePresent());
  EXPECT_TRUE(without.machine.GetMemoryMap().IsUpperRamOn());
  without.RunFrames(30);
  with.RunFrames(30);
  EXPECT_EQ(without.machine.SaveState(), with.machine.SaveState());
  without.machine.Reset();
  EXPECT_FALSE(without.machine.IsSuperGameModulePresent());
}

}  // namespace
