// The RIFF/WAVE chunk walk, on hand-built images and on many mutated ones. Every image
// sits in an allocation of exactly its length, so a read past the end shows under ASan.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sound/sound_generator.h"
#include "core/sound/wav/wav_images.h"

namespace {

struct Chunk {
  Chunk(std::string chunkId, std::vector<uint8_t> chunkBody,
        std::optional<uint32_t> declared = std::nullopt, bool padded = true)
      : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(declared), pad(padded) {}
  std::string id;
  std::vector<uint8_t> body;
  std::optional<uint32_t> declaredSize;  // instead of the body's real size
  bool pad;                              // odd bodies get their pad byte
};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// `riffSize` replaces the true size (image length - 8) when given.
std::vector<uint8_t> Build(const std::vector<Chunk>& chunks,
                           std::optional<uint32_t> riffSize = std::nullopt,
                           const char* riff = "RIFF", const char* wave = "WAVE") {
  std::vector<uint8_t> out(riff, riff + 4);
  Put32(out, 0);
  out.insert(out.end(), wave, wave + 4);
  for (const Chunk& c : chunks) {
    out.insert(out.end(), c.id.begin(), c.id.end());
    Put32(out, c.declaredSize.value_or(static_cast<uint32_t>(c.body.size())));
    out.insert(out.end(), c.body.begin(), c.body.end());
    if (c.pad && c.body.size() % 2 == 1) out.push_back(0);
  }
  const uint32_t size = riffSize.value_or(static_cast<uint32_t>(out.size() - 8));
  std::memcpy(out.data() + 4, &size, 4);  // little-endian host
  return out;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

Chunk Fmt(size_t n = 16) {
  return {"fmt ", Bytes(n, 0x10)};
}
Chunk Data(size_t n = 10) {
  return {"data", Bytes(n, 0x80)};
}

struct Result {
  bool ok = false;
  std::optional<size_t> format;  // offsets into the image
  std::optional<size_t> data;
  uint32_t size = 0;
  uint32_t formatSize = 0;
};

// Parses a copy of `image` held in an allocation of exactly its length.
Result Parse(const std::vector<uint8_t>& image, bool wantFormat = true, bool wantData = true,
             bool wantSize = true) {
  const size_t length = image.size();
  std::unique_ptr<uint8_t[]> exact(new uint8_t[length == 0 ? 1 : length]);
  if (length > 0) std::memcpy(exact.get(), image.data(), length);
  const auto* sentinel = reinterpret_cast<const uint8_t*>(&length);
  const uint8_t* format = sentinel;
  const uint8_t* data = sentinel;
  uint32_t size = 12345;
  uint32_t formatSize = 12345;
  Result r;
  r.ok = SoundGenerator::ParseWave(exact.get(), length, wantFormat ? &format : nullptr,
                                   wantData ? &data : nullptr, wantSize ? &size : nullptr,
                                   &formatSize);
  if (wantFormat && format != nullptr) r.format = static_cast<size_t>(format - exact.get());
  if (wantData && data != nullptr) r.data = static_cast<size_t>(data - exact.get());
  if (!r.ok) {
    // Every requested output is cleared on failure.
    EXPECT_TRUE(!wantFormat || format == nullptr);
    EXPECT_TRUE(!wantData || data == nullptr);
    EXPECT_TRUE(!wantSize || size == 0);
  }
  r.size = wantSize ? size : 0;
  r.formatSize = formatSize;
  return r;
}

struct ParseCase {
  const char* name;
  std::vector<uint8_t> image;
  bool ok;
  size_t formatOffset;  // expected when ok
  size_t dataOffset;
  uint32_t dataSize;
};

class ParseWaveTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWaveTest, FindsChunksOrFails) {
  const ParseCase& c = GetParam();
  const Result r = Parse(c.image);
  ASSERT_EQ(r.ok, c.ok);
  if (!c.ok) return;
  EXPECT_EQ(r.format, c.formatOffset);
  EXPECT_EQ(r.data, c.dataOffset);
  EXPECT_EQ(r.size, c.dataSize);
}

const uint32_t kHuge = 0xFFFFFFFF;

INSTANTIATE_TEST_SUITE_P(
    Images, ParseWaveTest,
    ::testing::Values(
        ParseCase{"FormatThenData", Build({Fmt(), Data()}), true, 20, 44, 10},
        ParseCase{"DataBeforeFormat", Build({Data(), Fmt()}), true, 38, 20, 10},
        ParseCase{"OddChunkIsPadded", Build({Fmt(), {"LIST", Bytes(3)}, Data()}), true, 20, 56, 10},
        ParseCase{"OddDataEndsTheImageUnpadded",
                  Build({Fmt(), {"data", Bytes(11), std::nullopt, false}}), true, 20, 44, 11},
        ParseCase{"UnknownChunksSkipped",
                  Build({{"junk", Bytes(6)}, Fmt(), {"fact", Bytes(4)}, Data()}), true, 34, 70, 10},
        ParseCase{"Format14Accepted", Build({Fmt(14), Data()}), true, 20, 42, 10},
        ParseCase{"Format12Fails", Build({Fmt(12), Data()}), false, 0, 0, 0},
        ParseCase{"SecondShortFormatSkipped", Build({Fmt(), Fmt(12), Data()}), true, 20, 64, 10},
        ParseCase{"EmptyDataChunk", Build({Fmt(), Data(0)}), true, 20, 44, 0},
        ParseCase{"NoDataChunk", Build({Fmt(), {"LIST", Bytes(8)}}), false, 0, 0, 0},
        ParseCase{"WalkEndsAtRiffSize", Build({Fmt(), Data()}, 28), false, 0, 0, 0},
        ParseCase{"RiffSizeBeyondImage", Build({Fmt(), Data()}, kHuge), true, 20, 44, 10},
        ParseCase{"NotRiff", Build({Fmt(), Data()}, std::nullopt, "RIFX"), false, 0, 0, 0},
        ParseCase{"NotWave", Build({Fmt(), Data()}, std::nullopt, "RIFF", "AVI "), false, 0, 0, 0},
        ParseCase{"HeaderOnly", Build({}), false, 0, 0, 0},
        ParseCase{"ShorterThanHeader", std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0}, false,
                  0, 0, 0},
        ParseCase{"Empty", std::vector<uint8_t>{}, false, 0, 0, 0},
        ParseCase{"ChunkHeaderCut", Build({Fmt(), {"da", {}, std::nullopt}}, 100), false, 0, 0, 0},
        ParseCase{"DataLongerThanImage", Build({Fmt(), {"data", Bytes(10), 11}}), false, 0, 0, 0},
        ParseCase{"FormatLongerThanImage", Build({{"fmt ", Bytes(16), 1000}}, kHuge), false, 0, 0,
                  0},
        ParseCase{"SkippedChunkOversized", Build({{"LIST", Bytes(4), kHuge}, Fmt(), Data()}), false,
                  0, 0, 0},
        ParseCase{"ChunkSizeWrapsOffsets",
                  Build({{"LIST", Bytes(4), 0xFFFFFFF8u}, Fmt(), Data()}, kHuge), false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseWaveRequests, OnlyRequestedChunksMatter) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    bool format, data, size;
    bool ok;
    uint32_t dataBytes;  // of the data chunk, which ends each image
  };
  const Case cases[] = {
      {"FormatOnlyWithoutData", Build({Fmt()}), true, false, false, true, 0},
      {"DataOnlyIgnoresShortFormat", Build({Fmt(12), Data()}), false, true, true, true, 10},
      {"SizeOnly", Build({Data(7)}), false, false, true, true, 7},
      {"DataWithoutSize", Build({Data(8)}), false, true, false, true, 8},
      {"FormatAndDataNeedBoth", Build({Data(7)}), true, true, false, false, 0},
      {"NothingRequestedWalksToTheEnd", Build({Fmt(), Data()}), false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    const Result r = Parse(c.image, c.format, c.data, c.size);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (c.ok && c.size) {
      EXPECT_EQ(r.size, c.dataBytes) << c.name;
    }
    if (c.ok && c.data) {
      EXPECT_EQ(r.data, c.image.size() - c.dataBytes) << c.name;
    }
  }
  const Result formatSize = Parse(Build({Fmt(18), Data()}));
  EXPECT_EQ(formatSize.formatSize, 18u);
}

TEST(ParseWaveTruncation, EveryCutOfARealImageFails) {
  // The data chunk ends the image, so any shorter prefix leaves a chunk unfinished.
  size_t length = 0;
  const uint8_t* image = FindWavImage(1500, &length);
  ASSERT_NE(image, nullptr);
  const std::vector<uint8_t> whole(image, image + length);
  EXPECT_TRUE(Parse(whole).ok);
  for (size_t cut = 0; cut < length; cut += (cut < 64 ? 1 : 997)) {
    const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_FALSE(Parse(prefix).ok) << cut;
  }
}

class XorShift {
 public:
  explicit XorShift(uint32_t seed) : state(seed) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state;
};

// Random damage to headers, sizes and lengths; whatever the outcome, a success must point
// inside the image and never read past its end.
TEST(ParseWaveMutations, NeverReadsOutsideTheImage) {
  std::vector<std::vector<uint8_t>> bases = {
      Build({Fmt(), Data(33)}),
      Build({{"LIST", Bytes(5)}, Data(4), Fmt(14), {"cue ", Bytes(9)}}),
      Build({Fmt(), Fmt(12), {"data", Bytes(2)}, Data(3)}),
  };
  size_t realLength = 0;
  const uint8_t* real = FindWavImage(1500, &realLength);
  ASSERT_NE(real, nullptr);
  // The real header and a little of its data: the walk only looks at chunk headers.
  bases.emplace_back(real, real + 64);

  XorShift random(0xC0FFEE);
  int successes = 0;
  constexpr int kRuns = 40000;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<uint8_t> image = bases[random.Below(static_cast<uint32_t>(bases.size()))];
    const uint32_t edits = 1 + random.Below(4);
    for (uint32_t e = 0; e < edits; ++e) {
      switch (random.Below(5)) {
        case 0:  // flip a byte
          if (!image.empty())
            image[random.Below(static_cast<uint32_t>(image.size()))] ^=
                static_cast<uint8_t>(1 + random.Below(255));
          break;
        case 1:  // plant a 32-bit value, often over a size field
          if (image.size() >= 4) {
            const uint32_t value = random.Below(2) ? random.Next() : random.Below(80);
            const size_t at = random.Below(2) ? 4 + 8 * random.Below(8)
                                              : random.Below(static_cast<uint32_t>(image.size()));
            if (at + 4 <= image.size()) std::memcpy(image.data() + at, &value, 4);
          }
          break;
        case 2:  // cut
          image.resize(random.Below(static_cast<uint32_t>(image.size()) + 1));
          break;
        case 3:  // grow with noise
          for (uint32_t n = random.Below(24); n > 0; --n) {
            image.push_back(static_cast<uint8_t>(random.Next()));
          }
          break;
        default:  // plant a chunk identifier
          if (image.size() >= 16) {
            static const char* const kIds[] = {"fmt ", "data", "RIFF", "WAVE"};
            const char* id = kIds[random.Below(4)];
            std::memcpy(
                image.data() + 12 + 4 * random.Below(static_cast<uint32_t>(image.size() - 12) / 4),
                id, 4);
          }
          break;
      }
    }
    const uint32_t mask = random.Below(8);
    const bool wantFormat = mask & 1, wantData = mask & 2, wantSize = mask & 4;
    const Result r = Parse(image, wantFormat, wantData, wantSize);
    if (!r.ok) continue;
    ++successes;
    if (wantFormat) {
      ASSERT_TRUE(r.format.has_value());
      ASSERT_GE(r.formatSize, 14u);
      ASSERT_LE(*r.format + r.formatSize, image.size()) << run;
    }
    if (wantData) {
      ASSERT_TRUE(r.data.has_value());
      ASSERT_LE(*r.data, image.size()) << run;
      if (wantSize) {
        ASSERT_LE(*r.data + r.size, image.size()) << run;
      }
    }
    if (wantSize) {
      ASSERT_LE(r.size, image.size()) << run;
    }
  }
  // The mutations must leave enough images intact to exercise the success path too.
  EXPECT_GT(successes, kRuns / 20);
}

}  // namespace
