// SPDX-License-Identifier: MIT
// The runner on zip archives: one image runs as the image itself does, one of several is
// named with --entry, and an archive it cannot use is refused with message 25, the reason
// and status 4. The reading's own cases are the archive tests' (tests/host/files).
#include "tests/frontends/headless/runner_process.h"
#include "tests/support/zip_file.h"

namespace runner_test {
namespace {

class HeadlessArchive : public HeadlessDemo {
 protected:
  // Writes the archive into the test's directory and returns its path. The check is an EXPECT
  // because a gtest ASSERT cannot be used in a function that returns a value.
  std::string Zip(const std::string& name, const std::vector<ZipEntry>& entries) {
    EXPECT_TRUE(WriteZip(Path(name), entries));
    return Path(name);
  }
  // The stable report of 40 frames of `cartridge`, with the options before it.
  Result Stable(std::vector<std::string> options, const std::string& cartridge) {
    // The fixed options go in front and the cartridge comes last, so a case's own options, such as
    // --entry, always stand before the positional argument.
    options.insert(options.begin(),
                   {"--bios", kBinDir + "/COLECO.ROM", "--frames", "40", "--stable"});
    options.push_back(cartridge);
    return Run(options);
  }
};

TEST_F(HeadlessArchive, AnArchivesImageRunsAsTheImageItself) {
  const std::string demo = ReadAll(kBinDir + "/demo.rom");
  const Result bare = Stable({}, kBinDir + "/demo.rom");
  ASSERT_EQ(bare.status, 0) << bare.err;
  // The text file comes first in the archive, so the image has to be picked out from among the
  // entries rather than taken as the first one.
  const Result zipped = Stable({}, Zip("demo.zip", {{"readme.txt", "hi"}, {"demo.rom", demo}}));
  EXPECT_EQ(zipped.status, 0) << zipped.err;
  EXPECT_EQ(zipped.out, bare.out);

  // Two images, so a name is needed. The second is a bare 55 AA header followed by 256 zero bytes,
  // enough to be accepted as a cartridge.
  const std::string both = Zip(
      "both.zip",
      {{"demo.rom", demo}, {"blank.col", std::string("\x55\xAA", 2) + std::string(0x100, '\0')}});
  const Result named = Stable({"--entry", "demo.rom"}, both);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, bare.out);
  const Result other = Stable({"--entry", "blank.col"}, both);
  EXPECT_EQ(other.status, 0) << other.err;
  // A different report shows that --entry really selects the image; without this, a runner that
  // took demo.rom every time would pass.
  EXPECT_NE(other.out, bare.out);
}

TEST_F(HeadlessArchive, AnArchiveItCannotUseIsRefusedWithTheReason) {
  const std::string demo = ReadAll(kBinDir + "/demo.rom");
  const std::string both = Zip("both.zip", {{"a.rom", demo}, {"b.rom", demo}});
  // Each case fails at a different point: choosing the entry, opening the archive, the size limit,
  // the lack of any image, the header. For instance 2u << 20 is 2097152 bytes, twice the limit,
  // and "not a cartridge" starts with 'n' and 'o', the 6E 6F of the message.
  const struct {
    std::vector<std::string> options;
    std::string cartridge;
    std::string why;
  } cases[] = {
      {{},
       both,
       "The archive holds 2 cartridge images, a.rom and b.rom, and none was chosen. Name one "
       "with --entry."},
      {{"--entry", "c.rom"}, both, "The archive holds no cartridge image named c.rom."},
      {{"--entry", "a.rom"},
       kBinDir + "/demo.rom",
       "It is not a zip archive, so it holds no image named a.rom."},
      {{},
       WriteText("broken.zip", "PK\x03\x04 and then nothing"),
       "It is not a zip archive that can be read: Not a zip archive."},
      {{},
       Zip("big.zip", {{"big.rom", std::string(2u << 20, '\0')}}),
       "Its image big.rom is 2097152 bytes long, more than the 1048576 such an image can have."},
      {{},
       Zip("docs.zip", {{"readme.txt", "hi"}}),
       "The archive holds no cartridge image (.rom, .col or .bin)."},
      {{},
       Zip("text.zip", {{"text.rom", "not a cartridge"}}),
       "It has no cartridge header: it starts with 6E 6F, not AA 55 or 55 AA."},
  };
  for (const auto& c : cases) {
    const Result r = Stable(c.options, c.cartridge);
    EXPECT_EQ(r.status, 4) << c.why;
    // The message starts with the path given on the command line, so for an archive it names the
    // archive, and the reason follows.
    EXPECT_TRUE(
        Has(r.err, c.cartridge + " is not a valid ColecoVision cartridge ROM image. " + c.why))
        << r.err;
  }
}

}  // namespace
}  // namespace runner_test
