// SPDX-License-Identifier: MIT
// The runner as users call it (runner_process.h): its options, statuses, reports and
// outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/digest/sha256.h"
#include "frontends/headless/media_files.h"
#include "tests/frontends/headless/runner_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace runner_test;

// Bad options, unreadable or malformed input scripts, and frame numbers outside the run are all
// expected to give status 2 with nothing on standard output. The first seven cases name no boot
// ROM and still expect this status rather than the one for a boot ROM failure, so the order of the
// runner's checks matters here.
TEST_F(HeadlessRun, UsageErrorsAreOneLineWithStatus2) {
  const std::string cart = Cartridge();
  const std::string bios = CleanBios();
  const std::string script = WriteText("ok.txt", "1 0 up down\n");
  const struct {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{}, "CARTRIDGE is required"},
      {{"--frames", "ten", cart}, "--frames"},
      {{"--depth", "12", cart}, "--depth"},
      {{"--screenshot-at", "x.png", cart}, "expected N:FILE"},
      {{"--bogus", cart}, "--bogus"},
      {{"--fail-on", "crash", cart}, "crash"},
      {{"--sgm", "maybe", cart}, "--sgm"},
      {{"--bios", bios, "--input", Path("missing.txt"), cart},
       "cannot read the input script " + Path("missing.txt") + ": the file does not exist"},
      {{"--bios", bios, "--input", dir.string(), cart},
       "cannot read the input script " + dir.string() + ": it is a directory"},
      {{"--bios", bios, "--input", WriteText("bad.txt", "5 0 jump down\n"), cart},
       "bad.txt: line 1: unknown input \"jump\""},
      {{"--bios", bios, "--screenshot-at", "0:x.png", cart}, "0:x.png: frames count from 1"},
      {{"--bios", bios, "--frames", "10", "--screenshot-at", "11:x.png", cart},
       "frame 11 is past --frames 10"},
      {{"--bios", bios, "--expect-screenshot", "0:x.png", cart}, "frames count from 1"},
      {{"--bios", bios, "--frames", "10", "--expect-screenshot", "11:x.png", cart},
       "frame 11 is past --frames 10"},
      {{"--bios", bios, "--expect-screenshot", "5:" + Path("none.png"), cart},
       "cannot read " + Path("none.png")},
      {{"--bios", bios, "--nmi-frequency", "0", cart}, "--nmi-frequency must be 1 to 1000"},
      {{"--bios", bios, "--nmi-frequency", "1001", cart}, "--nmi-frequency must be 1 to 1000"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    const std::string args = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_TRUE(Has(r.err, c.fragment)) << args << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, "see --help")) << r.err;
    // Counting newlines holds the whole message, with its reason and the pointer to --help, to one
    // line, even where the reason quotes a path or a line of the script.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
}

// The help text is treated as part of the interface: input names, script forms, controller kinds
// and exit statuses are matched word for word, so rewording any of them there means changing this
// test too.
TEST_F(HeadlessRun, HelpListsTheInputsAndTheRulesVersionNamesTheProgram) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name :
       {"keypad-0", "keypad-9", "keypad-star", "keypad-hash", "fire-left", "fire-right", "up",
        "down", "left", "right", "purple", "blue", "pedal"}) {
    // The spaces on both sides keep a short name from being found inside a longer one: " left "
    // does not match "fire-left", and " up " does not match "super-action".
    EXPECT_TRUE(Has(help.out, std::string(" ") + name + " ")) << name;
  }
  EXPECT_TRUE(Has(help.out, "fire-left is the joystick-side button"));
  EXPECT_TRUE(Has(help.out, "Every input held reaches the controller together"));
  EXPECT_TRUE(Has(help.out, "FRAME CONTROLLER spin N"));
  EXPECT_TRUE(Has(help.out, "FRAME CONTROLLER roll DX DY"));
  EXPECT_TRUE(Has(help.out, "hand, super-action, roller, driving, none"));
  EXPECT_TRUE(Has(help.out, "11 the --eeprom file was refused"));
  EXPECT_TRUE(Has(help.out, "8 an --expect-screenshot frame differed"));

  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match at the very start alone, so this is a test for a prefix; the
  // version number after it is left open.
  EXPECT_EQ(version.out.rfind("zantorwin-headless ", 0), 0u) << version.out;
}

// Status 3 covers both ways a boot ROM can fail: a file named with --bios that cannot be used, and
// no file found in the default places. The two have different messages, and the first must quote
// the path as it was given.
TEST_F(HeadlessRun, BootRomFailuresNameThePathAndWhy) {
  const struct {
    std::string bios;
    const char* why;
  } cases[] = {
      {Path("none.rom"), "the file does not exist"},
      {dir.string(), "it is a directory, not a regular file"},
      {Write("empty.rom", {}), "the file is empty"},
  };
  for (const auto& c : cases) {
    const Result r = Run({"--bios", c.bios, Cartridge()});
    EXPECT_EQ(r.status, 3) << c.bios;
    EXPECT_TRUE(Has(r.err, "Unable to open the boot ROM image " + c.bios + ": " + c.why)) << r.err;
    // With --bios given, the default file name must not turn up in the message, which would
    // suggest that the runner had gone on to search the default places.
    EXPECT_FALSE(Has(r.err, "COLECO.ROM")) << r.err;
  }

  // Without --bios: the text of kMsgNoBootRom, and both places COLECO.ROM was looked for.
  setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
  // Running a copy of the program makes the test's own directory the place beside the runner. No
  // COLECO.ROM exists there, whereas one beside the original program would let the run succeed.
  const std::string lonely = Path("runner");
  fs::copy_file(kRunner, lonely);
  const Result r = Run({Cartridge()}, "", lonely);
  // The variable was set in the test process itself, so it is removed again before the checks;
  // otherwise runs started later by this process would inherit it.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(Has(r.err, "Unable to locate and open the ColecoVision OS ROM image (COLECO.ROM)."))
      << r.err;
  EXPECT_TRUE(Has(r.err, Path("data/zantorwin/COLECO.ROM") + ": the file does not exist")) << r.err;
  EXPECT_TRUE(Has(r.err, Path("COLECO.ROM") + ": the file does not exist")) << r.err;
}

TEST_F(HeadlessRun, BootRomInTheUserDataDirectoryComesBeforeTheOneBesideTheRunner) {
  // The user's copy calls a missing entry once; the one beside the runner calls none, so the
  // report tells which was run. A user's copy that cannot be loaded is reported, never
  // passed over for the other.
  enum class Copy { None, Stub, Clean, Directory };
  // Each row says what lies in the two places and what should come of it. The last row matters
  // most: a directory in the user's place has to end the run with status 3 although a good copy
  // lies beside the runner.
  const struct {
    Copy user;
    Copy beside;
    int status;
    const char* fragment;
  } cases[] = {
      {Copy::Stub, Copy::Clean, 0, "os-stub-calls 1"},
      {Copy::None, Copy::Clean, 0, "os-stub-calls 0"},
      {Copy::Stub, Copy::None, 0, "os-stub-calls 1"},
      {Copy::Directory, Copy::Clean, 3, "data/zantorwin/COLECO.ROM: it is a directory"},
  };
  const std::string runner = Path("runner");
  fs::copy_file(kRunner, runner);
  setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
  // Clears the target before filling it, because copy_file refuses to overwrite an existing file
  // and the previous row may have left one. For Copy::None the clearing is all that happens, so
  // the place stays empty.
  auto place = [&](Copy copy, const fs::path& target) {
    fs::remove_all(target);
    fs::create_directories(target.parent_path());
    if (copy == Copy::Directory) fs::create_directory(target);
    if (copy == Copy::Stub) fs::copy_file(StubBios(), target);
    if (copy == Copy::Clean) fs::copy_file(CleanBios(), target);
  };
  for (const auto& c : cases) {
    place(c.user, dir / "data/zantorwin/COLECO.ROM");
    place(c.beside, dir / "COLECO.ROM");
    const Result r = Run({"--frames", "5", Cartridge()}, "", runner);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The two streams are joined because the fragment is in the report on standard output when the
    // run succeeds and in the error text when it is refused.
    EXPECT_TRUE(Has(r.out + r.err, c.fragment)) << r.out << r.err;
  }
  unsetenv("XDG_DATA_HOME");
}

// Each refusal has to quote the path and then a reason precise enough to act on. The cases go from
// files that cannot be read as images, through an empty one, to files whose first bytes are no
// header.
TEST_F(HeadlessRun, RefusedCartridgeGivesMessage25WithTheReasonAndStatus4) {
  fs::create_directory(dir / "folder");
  // The 65536-byte image has two places where a header would be accepted: its start, and the start
  // of its last 16384 bytes, at 65536 - 16384 = 49152, which is C000 in hexadecimal. The message
  // has to show the bytes found at both.
  const struct {
    std::string cartridge;
    const char* why;
  } cases[] = {
      {Path("none.rom"), "The file does not exist."},
      {Path("folder"), "It is a directory, not a regular file."},
      {"/dev/null", "It is not a regular file."},
      {Write("empty.rom", {}), "The file is empty."},
      {Write("one.rom", {0x55}), "It has no cartridge header: it is 1 byte long."},
      {Write("bad.rom", {0x12, 0x34, 0x56}),
       "It has no cartridge header: it starts with 12 34, not AA 55 or 55 AA."},
      {Write("big.rom", std::vector<uint8_t>(0x10000, 0x00)),
       "It has no cartridge header: it is 65536 bytes long and has 00 00 at its start and 00 00 "
       "at the start of its last 16384 bytes (offset C000), not AA 55 or 55 AA."},
  };
  const std::string bios = CleanBios();
  for (const auto& c : cases) {
    const Result r = Run({"--bios", bios, c.cartridge});
    EXPECT_EQ(r.status, 4) << c.cartridge;
    EXPECT_TRUE(
        Has(r.err, c.cartridge + " is not a valid ColecoVision cartridge ROM image. " + c.why))
        << r.err;
  }
}

// Pairs each boot ROM with each condition, so that a condition is seen to fire on its own event,
// to stay quiet on the other one, and to leave the status at 0 when it was not asked for.
TEST_F(HeadlessRun, FailOnGivesItsOwnStatusOnlyWhenTriggered) {
  const std::string cart = Cartridge();
  const std::string clean = CleanBios();
  const std::string invalid = InvalidBios();
  const std::string stub = StubBios();
  // Joins the two code fragments into one image, so a single run makes the call to the missing
  // entry and then, after the call returns, reaches the invalid instruction. Using sizeof as an
  // element count relies on both being arrays of bytes.
  std::vector<uint8_t> both(kCallStub, kCallStub + sizeof(kCallStub));
  both.insert(both.end(), kInvalid, kInvalid + sizeof(kInvalid));
  const std::string bothBios = Bios("both.rom", both.data(), both.size());
  // When both conditions fire, status 6 is expected over 7 whatever order they were asked for in,
  // and both messages are still printed. A comma list and a repeated --fail-on mean the same.
  const struct {
    std::string bios;
    std::vector<std::string> failOn;
    int status;
    std::vector<std::string> errors;
  } cases[] = {
      {invalid,
       {"--fail-on", "invalid"},
       6,
       {"1 invalid instruction executed, the first at 0000 (--fail-on invalid)"}},
      {clean, {"--fail-on", "invalid"}, 0, {}},
      {stub, {"--fail-on", "invalid"}, 0, {}},  // a stub call is no invalid instruction
      {invalid, {}, 0, {}},
      {stub,
       {"--fail-on", "os-stub"},
       7,
       {"1 call into boot ROM entries not provided, the first to 1FF7 (--fail-on os-stub)"}},
      {clean, {"--fail-on", "os-stub"}, 0, {}},
      {invalid, {"--fail-on", "os-stub"}, 0, {}},
      {stub, {}, 0, {}},
      {bothBios,
       {"--fail-on", "os-stub,invalid"},
       6,
       {"(--fail-on invalid)", "(--fail-on os-stub)"}},
      {bothBios, {"--fail-on", "os-stub", "--fail-on", "invalid"}, 6, {"invalid", "os-stub"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--bios", c.bios, "--frames", "3", "--json"};
    args.insert(args.end(), c.failOn.begin(), c.failOn.end());
    args.push_back(cart);
    const Result r = Run(args);
    const std::string what = c.bios + " " + testing::PrintToString(c.failOn);
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    for (const std::string& error : c.errors) EXPECT_TRUE(Has(r.err, error)) << what << r.err;
    // A run whose condition did not fire must leave the error stream empty, even when the other
    // event took place and is counted in the report.
    if (c.errors.empty()) {
      EXPECT_EQ(r.err, "") << what;
    }
    // The report is printed whether the run failed or not.
    const auto report = nlohmann::json::parse(r.out);
    // What the report should hold follows from the boot ROM alone and not from the --fail-on
    // options: the events are counted whether or not they decide the status.
    const bool calls = c.bios == stub || c.bios == bothBios;
    EXPECT_EQ(report["os_stub_calls"], calls ? 1 : 0) << what;
    // The key is expected to be present with a null value when nothing happened, so readers of the
    // JSON can rely on a fixed set of fields.
    EXPECT_EQ(report["first_os_stub"].is_null(), !calls) << what;
    if (calls) {
      EXPECT_EQ(report["first_os_stub"]["address"], 0x1FF7);
    }
    const bool trapped = c.bios == invalid || c.bios == bothBios;
    EXPECT_EQ(report["invalid_instructions"], trapped ? 1 : 0) << what;
    if (trapped) {
      EXPECT_EQ(report["first_invalid"]["byte"], 0x70);
    }
  }
}

TEST_F(HeadlessRun, ReportsFramesCyclesAndTheFirstInvalidInstruction) {
  const Result r = Run({"--bios", InvalidBios(), "--frames", "30", "--json", Cartridge()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report["frames"], 30);
  // Whole slices of 23,866 cycles until the one that completed the 30th period (the first
  // ends at the chip's first frame flag, 57,271 cycles after the reset); every Execute
  // inside them overshoots its limit by less than one instruction (JR: 12).
  const uint64_t slices = (57271u + 29u * 59736u) / 23866u + 1;
  // Worked through: the 30th period ends at 57271 + 29 * 59736 = 1789615 cycles. That is 74 whole
  // slices and part of another, so 75 slices are run, and the count must be at least 75 * 23866 =
  // 1789950.
  const uint64_t cycles = report["cycles"];
  EXPECT_GE(cycles, slices * 23866u);
  // Allows 12 cycles of overshoot for each slice and for each of the 30 period ends: (75 + 30) *
  // 12 = 1260, so at most 1791210 cycles here.
  EXPECT_LE(cycles, slices * 23866u + (slices + 30) * 12u);
  EXPECT_GT(report["host_seconds"].get<double>(), 0.0);
  // Speed is emulated seconds over host seconds, with the processor clock at 3579545 cycles a
  // second. About 1789950 cycles are half an emulated second, so a run that took 0.01 s would
  // report a speed near 50. The tolerance is relative, since the figure depends on the host.
  EXPECT_NEAR(report["speed"].get<double>(),
              cycles / 3'579'545.0 / report["host_seconds"].get<double>(),
              1e-6 * report["speed"].get<double>());
  EXPECT_EQ(report["invalid_instructions"], 1);
  EXPECT_EQ(report["first_invalid"]["address"], 0x0000);
  EXPECT_EQ(report["first_invalid"]["byte"], 0x70);

  const Result line = Run({"--bios", StubBios(), "--frames", "2", Cartridge()});
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_TRUE(Has(line.out, "frames 2 ")) << line.out;
  EXPECT_TRUE(Has(line.out, " host-seconds ")) << line.out;
  // The newline that closes the fragment pins these fields to the end of the line: with no write
  // lost, nothing may follow vram-lost 0.
  EXPECT_TRUE(
      Has(line.out, "invalid-instructions 0 os-stub-calls 1 first-os-stub 1FF7 vram-lost 0\n"))
      << line.out;
}

TEST_F(HeadlessRun, NmiFrequencySetsThePeriods) {
  // The first period always ends at the chip's first frame flag; every later one lasts a
  // 50th of an emulated second, or a frame of the chip's at 60.
  for (const uint32_t frequency : {50u, 60u}) {
    const Result r = Run({"--bios", CleanBios(), "--frames", "51", "--nmi-frequency",
                          std::to_string(frequency), "--json", Cartridge()});
    ASSERT_EQ(r.status, 0) << r.err;
    const uint64_t cycles = nlohmann::json::parse(r.out)["cycles"];
    // 51 frames are the first period and 50 later ones. At 60 that makes 57271 + 50 * 59736 =
    // 3044071 cycles; at 50 it is 57271 + 50 * 71590 = 3636771, where the integer division drops
    // 0.9 of a cycle from each period.
    const uint64_t periods = 57271u + 50u * (frequency == 60 ? 59736u : 3579545u / frequency);
    EXPECT_GE(cycles, periods) << frequency;
    // The run goes on in slices, so it may pass the end of the last period by up to one slice of
    // 23866 cycles. The further 100 leave room for instruction overshoot and for the 45 cycles
    // lost to the division at 50.
    EXPECT_LT(cycles, periods + 23866u + 100u) << frequency;
  }
}

// Five white sprites on one line in Graphics 1: the fifth, at X = 80, is drawn unless
// --sprite-limit asks for the console's four a line.
TEST_F(HeadlessRun, SpriteLimitLeavesOutTheFifthSpriteOfALine) {
  // The code is 33 bytes long, which is why HL starts at 0021h. HL runs on through the data from
  // one OTIR to the next, so the blocks must lie in the order they are sent. OTIR leaves B at 0,
  // hence the reload before each one, while C is reloaded just where the port changes. Adding or
  // removing an instruction moves the table and calls for a new address in the first line.
  std::vector<uint8_t> program = {
      0x21, 0x21, 0x00,                                // LD HL,0021h        the table below
      0x0E, 0xBF, 0x06, 0x10,                          // LD C,BFh; LD B,16
      0xED, 0xB3,                                      // OTIR               R0-R7
      0x06, 0x02, 0xED, 0xB3,                          // address 3800h
      0x0E, 0xBE, 0x06, 0x08, 0xED, 0xB3,              // a solid pattern 0
      0x0E, 0xBF, 0x06, 0x02, 0xED, 0xB3,              // address 1B00h
      0x0E, 0xBE, 0x06, 0x15, 0xED, 0xB3,              // five sprites and the terminator
      0x18, 0xFE,                                      // JR $
      0x00, 0x80, 0xC0, 0x81, 0x06, 0x82, 0x80, 0x83,  // display on, no NMI
      0x00, 0x84, 0x36, 0x85, 0x07, 0x86, 0x01, 0x87,  // sprites 1B00h/3800h, black
      0x00, 0x78, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x5B,
  };
  for (int k = 0; k < 5; ++k) {
    for (uint8_t b : {uint8_t{99}, static_cast<uint8_t>(20 * k), uint8_t{0}, uint8_t{15}})
      program.push_back(b);
  }
  // D0h as a vertical position ends the sprite list. With the five entries of four bytes it makes
  // the 21 bytes (15h) that the last OTIR sends.
  program.push_back(0xD0);
  const std::string bios = Bios("sprites.rom", program.data(), program.size());
  for (const bool limit : {false, true}) {
    SCOPED_TRACE(limit ? "limit" : "no limit");
    const std::string shot = Path("sprites.png");
    std::vector<std::string> args = {"--bios", bios, "--frames", "3", "--screenshot", shot};
    if (limit) args.push_back("--sprite-limit");
    args.push_back(Cartridge());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string why;
    ASSERT_TRUE(ReadPngRgb(shot, width, height, rgb, why)) << why;
    // The red byte alone tells a white sprite from the black backdrop. The picture has three bytes
    // a pixel and a border of 8 pixels, which the callers add to the screen position.
    const auto red = [&](int x, int y) { return rgb[3 * (static_cast<size_t>(y) * width + x)]; };
    EXPECT_GT(red(8 + 60 + 3, 8 + 103), 0);           // the fourth
    EXPECT_EQ(red(8 + 80 + 3, 8 + 103) > 0, !limit);  // the fifth
  }
}

// Transparent pixels show the backdrop at every depth: a picture all of colour 0 over dark
// blue is dark blue everywhere (at 16 bits as RGB565 holds it).
TEST_F(HeadlessRun, TransparentPixelsShowTheBackdropAtEveryDepth) {
  const std::string bios = std::string(ZW_BIN_DIR) + "/COLECO.ROM";
  for (const int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    const std::string shot = Path("transparent.png");
    const Result r = Run({"--bios", bios, "--frames", "60", "--depth", std::to_string(depth),
                          "--screenshot", shot, ZW_TRANSPARENT_ROM});
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string why;
    ASSERT_TRUE(ReadPngRgb(shot, width, height, rgb, why)) << why;
    // The size is settled before the loop and before the failure text below, which reads the pixel
    // at (100,100) by index.
    ASSERT_EQ(rgb.size(), kFramePixels * 3);
    // RGB565 keeps 5, 6 and 5 bits, and widening repeats the top bits at the bottom. Red 20h
    // becomes 4 and returns as 33 (21h), green 20h becomes 8 and returns as 32 (20h), and blue E0h
    // becomes 28 and returns as 231 (E7h).
    const std::array<uint8_t, 3> blue = depth == 16 ? std::array<uint8_t, 3>{0x21, 0x20, 0xE7}
                                                    : std::array<uint8_t, 3>{0x20, 0x20, 0xE0};
    // Counts the wrong pixels instead of failing at each one, so a broken picture gives a single
    // message with the number and one sample colour.
    size_t other = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      if (!std::equal(blue.begin(), blue.end(), rgb.begin() + i)) ++other;
    }
    EXPECT_EQ(other, 0u) << "the picture at (100,100): " << int{rgb[3 * (100 * 272 + 100)]} << ","
                         << int{rgb[3 * (100 * 272 + 100) + 1]} << ","
                         << int{rgb[3 * (100 * 272 + 100) + 2]};
  }
}

// VRAM writes 12 T-states apart with the display on, as no console takes them: the run
// counts what the video chip lost, names the first one's instruction and VRAM address, and
// fails with --fail-on vram-timing; with --vram-timing off every write lands.
TEST_F(HeadlessRun, VramWritesTooCloseTogetherAreCountedAndCanFailTheRun) {
  const std::string bios = Bios("fast.rom", {
                                                0x3E, 0xC0, 0xD3, 0xBF,  // R1 = C0h: display on
                                                0x3E, 0x81, 0xD3, 0xBF,  //
                                                0xAF, 0xD3, 0xBF,        // write address 3000h
                                                0x3E, 0x70, 0xD3, 0xBF,  //
                                                0xD3, 0xBE, 0xD3, 0xBE,  // OUT (BEh),A twice
                                                0x18, 0xFA,              // JR back to them
                                            });
  const Result lossy =
      Run({"--bios", bios, "--frames", "2", "--json", "--fail-on", "vram-timing", Cartridge()});
  // Status 10 belongs to this condition, apart from the 6 and 7 used for invalid instructions and
  // missing boot ROM entries.
  EXPECT_EQ(lossy.status, 10) << lossy.err;  // its own exit status
  const auto report = nlohmann::json::parse(lossy.out);
  EXPECT_GT(report["vram_lost"].get<uint32_t>(), 1000u);
  // The setup code takes 15 bytes, so the two OUT instructions lie at 000Fh and 0011h. Which of
  // them loses the first write depends on how the loop falls against the chip's access slots, so
  // either is accepted.
  const uint16_t pc = report["first_vram_lost"]["pc"];
  EXPECT_TRUE(pc == 0x000F || pc == 0x0011) << pc;
  // Writing starts at 3000h and the address counts upwards, so the first loss cannot be reported
  // below it.
  EXPECT_GE(report["first_vram_lost"]["address"].get<uint16_t>(), 0x3000);
  EXPECT_TRUE(Has(lossy.err, "lost to the video chip's timing, the first by the instruction at "))
      << lossy.err;

  // The same losses without --fail-on are reported but leave the status at 0. Both possible
  // addresses begin with 00, so that prefix is enough to match.
  const Result line = Run({"--bios", bios, "--frames", "2", Cartridge()});
  EXPECT_EQ(line.status, 0) << line.err;
  EXPECT_TRUE(Has(line.out, " first-vram-lost 00")) << line.out;

  // The condition is still asked for here, so status 0 shows that no loss was counted, and not
  // just that nobody was watching for one.
  const Result landing = Run({"--bios", bios, "--frames", "2", "--vram-timing", "off", "--fail-on",
                              "vram-timing", Cartridge()});
  EXPECT_EQ(landing.status, 0) << landing.err;
  EXPECT_TRUE(Has(landing.out, " vram-lost 0")) << landing.out;
}

// The PAL console: frames of 71,364 cycles, the first flag 62,743 after the reset.
TEST_F(HeadlessRun, RegionPalRunsThePalConsolesFrames) {
  const Result pal =
      Run({"--bios", CleanBios(), "--frames", "4", "--region", "pal", "--json", Cartridge()});
  ASSERT_EQ(pal.status, 0) << pal.err;
  const uint64_t cycles = nlohmann::json::parse(pal.out)["cycles"];
  // Four frames end at 62743 + 3 * 71364 = 276835 cycles. The upper bound adds one slice and a
  // small allowance for overshoot, as in the test of the NMI frequency.
  const uint64_t frames = 62'743u + 3u * 71'364u;
  EXPECT_GE(cycles, frames);
  EXPECT_LT(cycles, frames + 23'866u + 100u);
  // An unknown region is a usage error, and it is expected to be reported as one though no boot
  // ROM is named.
  EXPECT_EQ(Run({"--region", "secam", Cartridge()}).status, 2);
}

// The 64 KB as the CPU sees them: the RAM on each of its mirrors, the empty area, the
// selected bank.
TEST_F(HeadlessRun, RamFileHoldsWhatTheCpuSees) {
  // LD A,A5h; LD (7123h),A; LD HL,BEEFh; LD (7200h),HL; LD A,(FFFDh) (selects bank 1)
  const std::string bios = Bios("ram.rom", {0x3E, 0xA5, 0x32, 0x23, 0x71, 0x21, 0xEF, 0xBE, 0x22,
                                            0x00, 0x72, 0x3A, 0xFD, 0xFF});
  const std::string ram = Path("ram.bin");
  const Result r = Run({"--bios", bios, "--frames", "2", "--ram", ram, MegaCart()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string image = ReadAll(ram);
  ASSERT_EQ(image.size(), 0x10000u);
  // The cast matters: char may be signed, and then a byte such as A5h would read as a negative
  // number and never equal the expected value.
  const auto at = [&image](size_t address) { return static_cast<uint8_t>(image[address]); };
  // The program wrote to 7123h. The RAM is 1 KB repeated through 6000h to 7FFFh, and all four
  // addresses have the offset 123h within it.
  for (const size_t mirror : {0x6123u, 0x6523u, 0x7123u, 0x7D23u}) EXPECT_EQ(at(mirror), 0xA5);
  EXPECT_EQ(at(0x7200), 0xEF);
  // LD (7200h),HL stores the low byte EFh first and BEh at 7201h. 6601h is a mirror of 7201h, both
  // being offset 201h in the 1 KB.
  EXPECT_EQ(at(0x6601), 0xBE);
  EXPECT_EQ(at(0x0000), 0x3E);  // the boot ROM
  EXPECT_EQ(at(0x2000), 0x00);  // nothing there
  // The cartridge's header is seen at 8000h because the last of its banks is fixed there. The fill
  // byte 13h at 8002h belongs to that bank, as 11h does to bank 1.
  EXPECT_EQ(at(0x8000), 0x55);  // the fixed last bank
  EXPECT_EQ(at(0x8002), 0x13);
  EXPECT_EQ(at(0xC000), 0x11);  // bank 1, selected
  EXPECT_EQ(at(0xFFFF), 0x11);
}

// Neither run that expects the module to be on asks for it, so on is the default for both
// cartridge types, and --sgm off has to work with both as well.
TEST_F(HeadlessRun, ReportNamesTheCartridgeTypeAndTheModule) {
  const std::string bios = CleanBios();
  const Result mega = Run({"--bios", bios, "--frames", "2", "--json", MegaCart()});
  ASSERT_EQ(mega.status, 0) << mega.err;
  const auto report = nlohmann::json::parse(mega.out);
  EXPECT_EQ(report["cartridge_type"], "megacart");
  EXPECT_EQ(report["cartridge_banks"], 4);
  EXPECT_EQ(report["super_game_module"], true);
  const Result standard =
      Run({"--bios", bios, "--frames", "2", "--json", "--sgm", "off", Cartridge()});
  const auto plain = nlohmann::json::parse(standard.out);
  EXPECT_EQ(plain["cartridge_type"], "standard");
  // A standard cartridge has no banks to count: the JSON holds null for it, while the line form
  // leaves the field out, so "sgm" follows the type directly in the last check below.
  EXPECT_TRUE(plain["cartridge_banks"].is_null());
  EXPECT_EQ(plain["super_game_module"], false);

  const Result line = Run({"--bios", bios, "--frames", "2", "--sgm", "off", MegaCart()});
  EXPECT_TRUE(Has(line.out, " cartridge megacart banks 4 sgm off ")) << line.out;
  const Result stable = Run({"--bios", bios, "--frames", "2", "--stable", Cartridge()});
  EXPECT_TRUE(Has(stable.out, " cartridge standard sgm on invalid-instructions 0 ")) << stable.out;
}

// All five outputs fail in one run and each has to be named, so the runner may not stop at the
// first failure.
TEST_F(HeadlessRun, EveryUnwritableOutputIsNamed) {
  const std::string none = Path("no-such-dir");
  const Result r = Run({"--bios", CleanBios(), "--frames", "3", "--screenshot", none + "/a.png",
                        "--screenshot-at", "2:" + none + "/b.png", "--vram", none + "/v.bin",
                        "--ram", none + "/r.bin", "--audio", none + "/s.wav", Cartridge()});
  EXPECT_EQ(r.status, 5);
  for (const char* file : {"/a.png", "/b.png", "/v.bin", "/r.bin", "/s.wav"}) {
    EXPECT_TRUE(Has(r.err, "cannot write " + none + file)) << r.err;
  }
  // The report still shows all 3 frames, so the screenshot that could not be written after frame 2
  // did not cut the run short.
  EXPECT_TRUE(Has(r.out, "frames 3 ")) << r.out;
}

TEST_F(HeadlessRun, InputEventsPastTheLastFrameGiveAWarning) {
  const std::string script = WriteText("late.txt", "5 0 up down\n12 0 up up\n10 0 down down\n");
  const Result r = Run({"--bios", CleanBios(), "--frames", "10", "--input", script, Cartridge()});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r.err, "warning: " + script +
                             ": 2 input events are at frame 10 (--frames) or later and never "
                             "applied; the first is on line 2"))
      << r.err;
  // With 13 frames the event at frame 12 falls in the last one, and the warning must be gone.
  const Result inTime =
      Run({"--bios", CleanBios(), "--frames", "13", "--input", script, Cartridge()});
  EXPECT_EQ(inTime.err, "");
}

TEST_F(HeadlessDemo, InputFromStandardInput) {
  const std::string script = "5 0 right down\n";
  const Result fromFile = Run(Args({"--stable", "--input", WriteText("script.txt", script)}));
  const Result fromStdin = Run(Args({"--stable", "--input", "-"}), script);
  const Result idle = Run(Args({"--stable"}));
  ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
  // Whole reports can be compared because --stable leaves out the host's timings. The comparison
  // with the idle run shows that the script had an effect; without it, two runs that both ignored
  // their input would pass.
  EXPECT_EQ(fromStdin.out, fromFile.out);
  EXPECT_NE(fromStdin.out, idle.out);

  const Result bad = Run(Args({"--input", "-"}), "5 0 jump down\n");
  EXPECT_EQ(bad.status, 2);
  // Errors in a script from standard input name the stream where a file's errors would name the
  // path.
  EXPECT_TRUE(Has(bad.err, "standard input: line 1: unknown input")) << bad.err;
}

TEST_F(HeadlessDemo, ExpectScreenshotMatchesExactlyOrWritesTheActualFrame) {
  const std::string golden = Path("golden.png");
  // The reference picture comes from the runner itself, so the test is about the comparison and
  // not about what the demo draws.
  ASSERT_EQ(Run(Args({"--screenshot-at", "30:" + golden})).status, 0);
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  std::string why;
  ASSERT_TRUE(ReadPngRgb(golden, width, height, rgb, why)) << why;
  ASSERT_EQ(static_cast<size_t>(width) * height, kFramePixels);

  const Result same = Run(Args({"--expect-screenshot", "30:" + golden}));
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_FALSE(fs::exists(golden + ".actual.png"));

  // One pixel off.
  std::vector<uint8_t> changed = rgb;
  // Flips the top bit of the green byte of pixel 1000, which is column 184 of row 3. An exclusive
  // or is certain to change the value, so exactly 1 of the 272 * 208 = 56576 pixels differs.
  changed[3 * 1000 + 1] ^= 0x80;
  const std::string wrong = Path("wrong.png");
  ASSERT_TRUE(WritePngRgb(wrong, width, height, changed));
  const Result differs = Run(Args({"--expect-screenshot", "30:" + wrong}));
  EXPECT_EQ(differs.status, 8);
  EXPECT_TRUE(Has(differs.err, "frame 30 differs from " + wrong + " in 1 of " +
                                   std::to_string(kFramePixels) +
                                   " pixels; the actual frame is in " + wrong + ".actual.png"))
      << differs.err;
  // A difference at frame 30 does not end the run: all 40 frames are played and reported.
  EXPECT_TRUE(Has(differs.out, "frames 40 ")) << differs.out;
  int actualWidth = 0;
  int actualHeight = 0;
  std::vector<uint8_t> actual;
  ASSERT_TRUE(ReadPngRgb(wrong + ".actual.png", actualWidth, actualHeight, actual, why)) << why;
  // The file written beside the expected picture must hold the frame as the runner drew it, equal
  // to the reference before the pixel was changed.
  EXPECT_EQ(actual, rgb);

  // Once the picture matches again, the stale actual frame goes.
  ASSERT_TRUE(WritePngRgb(wrong, width, height, rgb));
  EXPECT_EQ(Run(Args({"--expect-screenshot", "30:" + wrong})).status, 0);
  EXPECT_FALSE(fs::exists(wrong + ".actual.png"));

  // Pictures of different sizes cannot be compared pixel by pixel, so the message gives both sizes
  // instead of a count, with the same status 8.
  const std::string small = Path("small.png");
  ASSERT_TRUE(WritePngRgb(small, 2, 2, std::vector<uint8_t>(12, 0)));
  const Result sized = Run(Args({"--expect-screenshot", "30:" + small}));
  EXPECT_EQ(sized.status, 8);
  EXPECT_TRUE(Has(sized.err, small + " is 2x2, frame 30 is 272x208")) << sized.err;
}

TEST_F(HeadlessDemo, StableReportCarriesHashesOfTheOutputsAndNoTimings) {
  const std::string shot = Path("shot.png");
  const std::string vram = Path("vram.bin");
  const std::string audio = Path("audio.wav");
  const Result json = Run(Args({"--json", "--stable", "--input", "-", "--screenshot", shot,
                                "--vram", vram, "--audio", audio}),
                          "10 0 fire-left down\n");
  ASSERT_EQ(json.status, 0) << json.err;
  const auto report = nlohmann::json::parse(json.out);
  EXPECT_FALSE(report.contains("host_seconds"));
  EXPECT_FALSE(report.contains("speed"));

  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  std::string why;
  ASSERT_TRUE(ReadPngRgb(shot, width, height, rgb, why)) << why;
  // The hash is taken over the decoded RGB bytes and not over the PNG file, so a change in
  // compression leaves it as it was.
  EXPECT_EQ(report["frame_sha256"], HexOf(Sha256Of(rgb.data(), rgb.size())));
  const std::string vramBytes = ReadAll(vram);
  EXPECT_EQ(report["vram_sha256"], HexOf(Sha256Of(vramBytes.data(), vramBytes.size())));
  // The samples are the WAV file's data after its 44-byte header.
  const std::string wav = ReadAll(audio);
  // Stops the test on a file with no samples, since the subtraction and the pointer below need
  // more than 44 bytes.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(report["audio_sha256"], HexOf(Sha256Of(wav.data() + 44, wav.size() - 44)));
  const std::string silent = Run(Args({"--json"})).out;
  // The run without the button must sound different, which shows that the audio hash follows the
  // sound and is no constant.
  EXPECT_NE(nlohmann::json::parse(silent)["audio_sha256"], report["audio_sha256"]);

  // The line form: the same on every run, with the same hashes.
  const Result first = Run(Args({"--stable", "--input", "-"}), "10 0 fire-left down\n");
  const Result second = Run(Args({"--stable", "--input", "-"}), "10 0 fire-left down\n");
  EXPECT_EQ(first.out, second.out);
  EXPECT_FALSE(Has(first.out, "host-seconds"));
  for (const char* field : {"frame_sha256", "vram_sha256", "audio_sha256"}) {
    std::string name = field;
    // Both report forms use the same field names apart from the separator: frame_sha256 in the
    // JSON is frame-sha256 in the line.
    std::replace(name.begin(), name.end(), '_', '-');
    EXPECT_TRUE(Has(first.out, name + " " + report[field].get<std::string>())) << first.out;
  }
}

// A string's value after `key ` in the line report.
std::string Field(const std::string& line, const std::string& key) {
  // The spaces around the key prevent a match inside a longer name. They also mean that the first
  // word of the line cannot be looked up, as no space comes before it.
  const size_t at = line.find(" " + key + " ");
  if (at == std::string::npos) return {};
  const size_t start = at + key.size() + 2;
  // The value ends at the next space or newline. In "x vram-sha256 ab\n" the key's space is at 1,
  // the value starts at 1 + 11 + 2 = 14 and the newline is at 16, which gives "ab". With neither
  // after it, substr stops at the end of the line.
  return line.substr(start, line.find_first_of(" \n", start) - start);
}

TEST_F(HeadlessDemo, SaveStatesAfterFramesAndARunThatStartsFromOne) {
  const std::string early = Path("early.state");
  const std::string late = Path("late.state");
  const Result whole = Run(Args({"--stable", "--input", "-", "--save-state", "15:" + early,
                                 "--save-state", "40:" + late}),
                           "5 0 right down\n");
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_TRUE(fs::exists(early) && fs::exists(late));
  EXPECT_NE(ReadAll(early), ReadAll(late));

  // The rest of the run from the early state (the key held then is held from the start)
  // ends where the whole run ended.
  const std::string bios = kBinDir + "/COLECO.ROM";
  const std::string demo = kBinDir + "/demo.rom";
  // The state was saved after frame 15 of 40, so 25 frames remain. Script frames count from the
  // start of the resumed run, which is why the key goes down at frame 0 here and at frame 5 in the
  // whole run.
  const Result rest = Run(
      {"--bios", bios, "--frames", "25", "--stable", "--input", "-", "--load-state", early, demo},
      "0 0 right down\n");
  ASSERT_EQ(rest.status, 0) << rest.err;
  EXPECT_TRUE(Has(rest.out, "frames 25 "));
  // Picture and video memory must agree at the end. The audio hash is not compared, as the resumed
  // run plays 25 of the 40 frames.
  for (const char* hash : {"frame-sha256", "vram-sha256"}) {
    EXPECT_EQ(Field(rest.out, hash), Field(whole.out, hash)) << hash;
    // Field gives an empty string for a missing key, so without this check two reports lacking the
    // hash would count as equal.
    EXPECT_FALSE(Field(rest.out, hash).empty());
  }

  // Refusals have their own status and say why; a state that cannot be written is named.
  std::string damaged = ReadAll(early);
  // One flipped bit in the middle keeps the file's length, so it is left to the checksum to notice
  // the damage.
  damaged[damaged.size() / 2] ^= 0x04;
  const std::string other = Cartridge();
  // The statuses separate three kinds of failure: 9 for a state that cannot be loaded, 5 for one
  // that cannot be written once the frames have run, and 2 for an option that is wrong in itself,
  // such as frame 41 of a 40-frame run.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--bios", bios, "--load-state", early, other},
       9,
       "cannot start from the save state " + early + ": it was saved with another cartridge"},
      {{"--bios", bios, "--load-state", WriteText("bad.state", damaged), demo},
       9,
       "its checksum does not match"},
      {{"--bios", bios, "--load-state", Path("none.state"), demo}, 9, "the file does not exist"},
      {Args({"--save-state", "40:" + Path("no/such/dir/x.state")}), 5,
       "cannot write the save state " + Path("no/such/dir/x.state")},
      {Args({"--save-state", "41:" + late}), 2, "--save-state 41:" + late + ": frame 41 is past"},
      {Args({"--save-state", "late.state"}), 2, "expected N:FILE"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    // Statuses 2 and 9 mean that no frame was run, so there is nothing to report. With status 5
    // the run itself was completed and its report must still come out.
    EXPECT_EQ(r.out.empty(), c.status != 5) << "the report is printed for status 5 only";
  }

  const Result help = Run({"--help"});
  EXPECT_TRUE(Has(help.out, "--load-state")) << help.out;
  EXPECT_TRUE(Has(help.out, "--save-state"));
  EXPECT_TRUE(Has(help.out, "9 the --load-state file was refused"));
}

}  // namespace
