// SPDX-License-Identifier: MIT
#include "frontends/desktop/settings_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>

#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

// The defaults as the file holds them, spelled out from the value table and the default
// key maps rather than from the code that writes them.
const std::string kDefaultFile =
    "[Software\\By Kestrane\\ZantorWin\\97.2.00]\n"
    "DisplayMode REG_DWORD 00000000\n"
    "CustomSize REG_BINARY 10010000d0000000\n"
    "MultiThreaded REG_DWORD 01000000\n"
    "LockCPUSpeed REG_DWORD 01000000\n"
    "VideoRefreshRate REG_DWORD 01000000\n"
    "NMIFrequency REG_DWORD 3c000000\n"
    "TrapInvalidOps REG_DWORD 01000000\n"
    "NMIControlType REG_DWORD 00000000\n"
    "SoundEnabled REG_DWORD 01000000\n"
    "SoundChannelEnable REG_BINARY 0f\n"
    "VolumeLevel REG_DWORD 00000000\n"
    "PrimaryKeyMap REG_BINARY "
    "ffffffffffffffff3000000001000b00ffffffffffffffff3100000001000200"
    "ffffffffffffffff3200000001000300ffffffffffffffff3300000001000400"
    "ffffffffffffffff3400000001000500ffffffffffffffff3500000001000600"
    "ffffffffffffffff3600000001000700ffffffffffffffff3700000001000800"
    "ffffffffffffffff3800000001000900ffffffffffffffff3900000001000a00"
    "ffffffffffffffffbd00000001000c00ffffffffffffffffbb00000001000d00"
    "ffffffff000000000900000001000f00ffffffff010000002000000001003900"
    "ffffffffffffffff2600000001004801ffffffffffffffff2800000001005001"
    "ffffffffffffffff2500000001004b01ffffffffffffffff2700000001004d01\n"
    "SecondaryKeyMap REG_BINARY "
    "ffffffffffffffff6000000001005200ffffffffffffffff6100000001004f00"
    "ffffffffffffffff6200000001005000ffffffffffffffff6300000001005100"
    "ffffffffffffffff6400000001004b00ffffffffffffffff6500000001004c00"
    "ffffffffffffffff6600000001004d00ffffffffffffffff6700000001004700"
    "ffffffffffffffff6800000001004800ffffffffffffffff6900000001004900"
    "ffffffffffffffff6a00000001003700ffffffffffffffff6d00000001004a00"
    "ffffffff000000005a00000001002c00ffffffff010000005800000001002d00"
    "ffffffffffffffff5500000001001600ffffffffffffffff4e00000001003100"
    "ffffffffffffffff4800000001002300ffffffffffffffff4a00000001002400\n"
    "PrimaryJoyDevice REG_BINARY ffffffff\n"
    "SecondaryJoyDevice REG_BINARY ffffffff\n"
    "SpriteLimit REG_DWORD 00000000\n"
    "SuperGameModule REG_DWORD 01000000\n"
    "Rewind REG_DWORD 01000000\n"
    "LastCartridgeDirectory REG_SZ\n"
    "VramTiming REG_DWORD 01000000\n"
    "Region REG_DWORD 00000000\n"
    "ModuleSoundEnable REG_BINARY 03\n"
    "Scaling REG_DWORD 00000000\n"
    "PixelAspect REG_DWORD 00000000\n"
    "SmoothScaling REG_DWORD 00000000\n"
    "CrtEffect REG_DWORD 00000000\n"
    "ScreenshotBorder REG_DWORD 01000000\n"
    "Controller1Type REG_SZ 68616e64\n"
    "Controller2Type REG_SZ 68616e64\n"
    "SpinnerRate REG_DWORD 04000000\n"
    "PrimaryExtraKeyMap REG_BINARY "
    "ffffffff020000005100000001001000ffffffff030000005700000001001100"
    "ffffffff040000004100000001001e00ffffffffffffffffbc00000001003300"
    "ffffffffffffffffbe00000001003400\n"
    "SecondaryExtraKeyMap REG_BINARY "
    "ffffffff020000004300000001002e00ffffffff030000005600000001002f00"
    "ffffffff040000004200000001003000ffffffffffffffff4b00000001002500"
    "ffffffffffffffff4c00000001002600\n";

// Every field away from its default, each to a value inside its range.
StoredSettings ChangedSettings() {
  // The round-trip test feeds each line of this struct's file text to a default struct and expects
  // a difference, so a field left at its default here fails that test. A new stored field needs a
  // line here too.
  StoredSettings s;
  s.DisplayMode = 2;
  s.CustomSize = {640, 500};
  s.MultiThreaded = 0;
  s.LockCPUSpeed = 0;
  s.VideoRefreshRate = 12;
  s.NMIFrequency = 50;
  s.TrapInvalidOps = 0;
  s.NMIControlType = 2;
  s.SoundEnabled = 0;
  s.SoundChannelEnable = 0x05;
  s.ModuleSoundEnable = 0x02;
  s.VolumeLevel = 14;
  // The four numbers are device, button, key code and key data, each stored as four little-endian
  // bytes. This entry becomes 01000000 07000000 41000000 01001e00, since MakeKeyData(0x1E, false)
  // is 0x001E0001.
  s.PrimaryKeyMap[3] = {1, 7, 0x41, MakeKeyData(0x1E, false)};
  s.PrimaryKeyMap[17] = {-1, 5, 0x44, MakeKeyData(0x20, false)};
  s.SecondaryKeyMap[0] = {0, 31, 0xFF, -1};
  s.SecondaryKeyMap[12] = {15, 0, 0x10, MakeKeyData(0x2A, true)};
  s.PrimaryJoyDevice = 0;
  s.SecondaryJoyDevice = 15;
  s.SpriteLimit = 1;
  s.SuperGameModule = 0;
  s.Rewind = 0;
  // Values are stored as hex digits, so the spaces and the non-ASCII bytes here cannot break a
  // line into wrong fields. The literal is split because the letter e is a hex digit and would
  // otherwise be read as part of the \x9F escape.
  s.LastCartridgeDirectory =
      "/home/someone/Spiele & Sp\xC3\xA4\xC3\x9F"
      "e/roms";
  s.VramTiming = 0;
  s.Region = 1;
  s.Scaling = 2;
  s.PixelAspect = 1;
  s.SmoothScaling = 1;
  s.CrtEffect = 2;
  s.ScreenshotBorder = 0;
  s.Controller1Type = "super-action";
  s.Controller2Type = "driving";
  s.SpinnerRate = 9;
  // Entries 0 to 17 of each map go into the PrimaryKeyMap and SecondaryKeyMap lines. These two lie
  // beyond them and are stored in the ExtraKeyMap lines, which would hold only defaults without
  // these assignments.
  s.PrimaryKeyMap[kInputPedal] = {2, 6, 0x53, MakeKeyData(0x1F, false)};
  s.SecondaryKeyMap[kInputSpinRight] = {-1, -1, 0x59, MakeKeyData(0x15, false)};
  return s;
}

// Builds long hex values: Repeat("2f", 4096) gives 8192 digits, which stand for 4096 slashes. Zero
// times gives an empty text.
std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Loads the text into a default struct, so whatever the text does not supply or the reader refuses
// comes back as its default. The result is 1 even for garbage, so the tests judge a load by the
// struct alone. Callers may pass single lines: the bracketed header is not needed for a value to
// be read.
StoredSettings LoadText(const std::string& text) {
  TempDir dir;
  WriteFile(dir / "settings", text);
  StoredSettings settings;
  EXPECT_EQ(LoadSettingsFile(dir / "settings", settings), 1);
  return settings;
}

// Pins the byte format, which a round trip alone cannot do, since a matching mistake in writer and
// reader would cancel out. Numbers are little-endian: an NMIFrequency of 60 is 3c000000. The saved
// file must hold the same bytes as the text.
TEST(SettingsFile, DefaultsAreWrittenAsTheGoldenText) {
  EXPECT_EQ(SettingsFileText(StoredSettings{}), kDefaultFile);
  TempDir dir;
  SaveSettingsFile(dir / "settings", StoredSettings{});
  EXPECT_EQ(ReadFile(dir / "settings"), kDefaultFile);
}

TEST(SettingsFile, EveryFieldSurvivesARoundTrip) {
  const StoredSettings changed = ChangedSettings();
  TempDir dir;
  SaveSettingsFile(dir / "settings", changed);
  StoredSettings loaded;
  LoadSettingsFile(dir / "settings", loaded);
  EXPECT_EQ(loaded, changed);

  // Each field, alone, really is stored: one changed field reaches a default struct.
  std::string text = SettingsFileText(changed);
  size_t lines = 0;
  // Starting after the first newline skips the header. The walk needs a newline at the end of each
  // line, the last included: without one, find gives npos, and npos + 1 wraps round to 0.
  for (size_t start = text.find('\n') + 1; start < text.size(); ++lines) {
    const size_t end = text.find('\n', start);
    // The piece keeps its newline, because an unterminated last line is read under stricter rules.
    // Differing from the defaults is enough here, as the comparison of the whole struct above has
    // already checked the values.
    const StoredSettings one = LoadText(text.substr(start, end + 1 - start));
    EXPECT_NE(one, StoredSettings{}) << text.substr(start, end - start);
    start = end + 1;
  }
  // One line for each stored value, the header not counted. Adding a value to the file means
  // raising this number and extending kDefaultFile.
  EXPECT_EQ(lines, 32u);
}

// An empty `expect` says that the line must change nothing, which is how the refused lines are
// written down.
struct ReadCase {
  const char* name;
  std::string line;
  std::function<void(StoredSettings&)> expect;  // applied to the defaults
};

TEST(SettingsFile, EachValueIsReadByItsStoredBytes) {
  // Bytes overwrite the front of a field and the rest stays: 0300 over a joystick device of -1
  // gives 0xFFFF0003, which also shows that loading does not clamp. More bytes than the field
  // holds are refused whole; a key map line holds 18 entries of 16 bytes, so 289 is one too many.
  // An unterminated last line counts only if it fills its field: TrapInvalidOps with four bytes
  // does, CustomSize with four of its eight does not. A text has no fixed width to fill, so there
  // it is refused.
  const ReadCase cases[] = {
      {"longer than the byte field: refused", "SoundChannelEnable REG_BINARY 05000000\n",
       [](StoredSettings&) {}},
      {"shorter: only the width", "CustomSize REG_BINARY 00020000\n",
       [](StoredSettings& s) {
         // 00020000 is 512 and covers the width only; the height keeps its default of 208, the
         // d0000000 of the golden text.
         s.CustomSize = {512, 208};
       }},
      {"one byte of a dword: the low byte", "NMIFrequency REG_DWORD 32\n",
       [](StoredSettings& s) { s.NMIFrequency = 0x32; }},
      {"five bytes for a dword: refused", "VolumeLevel REG_DWORD 0500000000\n",
       [](StoredSettings&) {}},
      {"type not examined", "DisplayMode REG_SZ 02000000\n",
       [](StoredSettings& s) { s.DisplayMode = 2; }},
      {"name without regard to case", "displaymode REG_DWORD 01000000\n",
       [](StoredSettings& s) { s.DisplayMode = 1; }},
      {"no bytes: nothing replaced", "LockCPUSpeed REG_DWORD\n", [](StoredSettings&) {}},
      {"key map, first entry only", "PrimaryKeyMap REG_BINARY 00000000020000004100000001001e00\n",
       [](StoredSettings& s) {
         // Sixteen bytes are exactly one entry: 0, 2, 0x41 and 0x001E0001. The entries after it
         // keep their defaults.
         s.PrimaryKeyMap[0] = {0, 2, 0x41, MakeKeyData(0x1E, false)};
       }},
      {"key map of 289 bytes: refused", "PrimaryKeyMap REG_BINARY " + std::string(578, '0') + "\n",
       [](StoredSettings&) {}},
      {"joystick device, low half", "SecondaryJoyDevice REG_BINARY 0300\n",
       [](StoredSettings& s) { s.SecondaryJoyDevice = static_cast<int32_t>(0xFFFF0003); }},
      {"odd number of digits", "DisplayMode REG_DWORD 0200000\n", [](StoredSettings&) {}},
      {"not hex", "DisplayMode REG_DWORD 02x00000\n", [](StoredSettings&) {}},
      {"a fourth field", "DisplayMode REG_DWORD 02000000 00\n", [](StoredSettings&) {}},
      {"unknown name", "DisplayModes REG_DWORD 02000000\n", [](StoredSettings&) {}},
      {"carriage return, tabs", "\tVideoRefreshRate\tREG_DWORD\t08000000\r\n",
       [](StoredSettings& s) { s.VideoRefreshRate = 8; }},
      {"last line unterminated but whole", "TrapInvalidOps REG_DWORD 00000000",
       [](StoredSettings& s) { s.TrapInvalidOps = 0; }},
      {"last line cut off", "CustomSize REG_BINARY 00020000", [](StoredSettings&) {}},
      // A text replaces its field whole, however long (up to 4096 bytes) it is.
      {"text", "LastCartridgeDirectory REG_SZ 2f746d702f61\n",
       [](StoredSettings& s) { s.LastCartridgeDirectory = "/tmp/a"; }},
      {"text of 4096 bytes", "LastCartridgeDirectory REG_SZ " + Repeat("2f", 4096) + "\n",
       [](StoredSettings& s) { s.LastCartridgeDirectory = std::string(4096, '/'); }},
      {"text of 4097 bytes: refused", "LastCartridgeDirectory REG_SZ " + Repeat("2f", 4097) + "\n",
       [](StoredSettings&) {}},
      {"text with a zero byte: refused", "LastCartridgeDirectory REG_SZ 2f00612f\n",
       [](StoredSettings&) {}},
      {"text in an unterminated last line: refused", "LastCartridgeDirectory REG_SZ 2f746d70",
       [](StoredSettings&) {}},
  };
  // The whole struct is compared, so a line that also disturbs some other field fails its case.
  for (const ReadCase& c : cases) {
    StoredSettings expected;
    c.expect(expected);
    EXPECT_EQ(LoadText(c.line), expected) << c.name;
  }
}

TEST(SettingsFile, MissingPrimaryKeyMapKeepsItsDefaultWhileTheSecondaryLoads) {
  StoredSettings stored;
  // The two maps get different codes in the same slot, so a primary map filled from the secondary
  // line would show up as well.
  stored.PrimaryKeyMap[5].keyCode = 0x70;
  stored.SecondaryKeyMap[5].keyCode = 0x71;
  std::string text = SettingsFileText(stored);
  // This finds the main line only: neither SecondaryKeyMap nor PrimaryExtraKeyMap contains this
  // name. The erasure takes the newline along, so the next line still starts cleanly.
  const size_t start = text.find("PrimaryKeyMap");
  text.erase(start, text.find('\n', start) + 1 - start);

  const StoredSettings loaded = LoadText(text);
  EXPECT_EQ(loaded.PrimaryKeyMap, StoredSettings{}.PrimaryKeyMap);
  EXPECT_EQ(loaded.SecondaryKeyMap, stored.SecondaryKeyMap);
}

TEST(SettingsFile, AFileCutOffInALineKeepsWhatCameBefore) {
  const StoredSettings changed = ChangedSettings();
  const std::string text = SettingsFileText(changed);
  // Cut in the middle of the primary key map's bytes.
  const std::string cut = text.substr(0, text.find("PrimaryKeyMap") + 100);

  // Starts from the changed values and puts back the default of each one stored at or after the
  // cut. The name and type take 25 of the 100 characters, which leaves 75 digits: two whole
  // entries and part of a third. Not even the whole entries may be taken.
  StoredSettings expected = changed;
  expected.PrimaryKeyMap = StoredSettings{}.PrimaryKeyMap;
  expected.SecondaryKeyMap = StoredSettings{}.SecondaryKeyMap;
  expected.PrimaryJoyDevice = -1;
  expected.SecondaryJoyDevice = -1;
  expected.SpriteLimit = 0;
  expected.SuperGameModule = 1;
  expected.Rewind = 1;
  expected.LastCartridgeDirectory.clear();
  expected.VramTiming = 1;
  expected.Region = 0;
  // What counts is the order in the file, not in the struct: this value is written after Region,
  // so it is lost, while SoundChannelEnable comes before the key maps and survives.
  expected.ModuleSoundEnable = 3;
  expected.Scaling = 0;
  expected.PixelAspect = 0;
  expected.SmoothScaling = 0;
  expected.CrtEffect = 0;
  expected.ScreenshotBorder = 1;
  expected.Controller1Type = "hand";
  expected.Controller2Type = "hand";
  expected.SpinnerRate = StoredSettings{}.SpinnerRate;
  EXPECT_EQ(LoadText(cut), expected);
}

// A file the version before the controller types wrote ends with the screenshots' border:
// every value in it reads, the controllers' values keep their defaults.
TEST(SettingsFile, AFileWithoutTheControllersValuesReadsWhole) {
  const StoredSettings changed = ChangedSettings();
  const std::string text = SettingsFileText(changed);
  const size_t end = text.find("Controller1Type");
  // With npos, substr would return the whole text and nothing would have been cut off.
  ASSERT_NE(end, std::string::npos);
  const std::string earlier = text.substr(0, end);
  // Makes sure that the cut falls right after the border's line. The value is 0 because
  // ChangedSettings turns the border off.
  ASSERT_TRUE(earlier.ends_with("ScreenshotBorder REG_DWORD 00000000\n")) << earlier;

  StoredSettings expected = changed;
  expected.Controller1Type = "hand";
  expected.Controller2Type = "hand";
  expected.SpinnerRate = StoredSettings{}.SpinnerRate;
  // Only these two entries go back to their defaults. They share an array with the main keys but
  // are stored in the ExtraKeyMap lines after the cut; the changed entries 3 and 17, and 0 and 12
  // of the secondary map, still load.
  expected.PrimaryKeyMap[kInputPedal] = StoredSettings{}.PrimaryKeyMap[kInputPedal];
  expected.SecondaryKeyMap[kInputSpinRight] = StoredSettings{}.SecondaryKeyMap[kInputSpinRight];
  EXPECT_EQ(LoadText(earlier), expected);
}

TEST(SettingsFile, GarbageLeavesTheDefaults) {
  std::string junk;
  // A fixed seed gives the same 20000 bytes on each run, so a failure can be repeated. The
  // unsigned arithmetic wraps, and the top byte is taken because the low bits of such a generator
  // repeat after a short period.
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    junk += static_cast<char>(seed >> 24);
  }
  // An array rather than a pointer, so that sizeof counts the zero bytes inside; a string built
  // from a plain pointer would end at the first of them.
  static constexpr char kNuls[] = "\0\0\0DisplayMode\0REG_DWORD 02000000\n";
  const std::string cases[] = {
      junk,
      std::string(kNuls, sizeof kNuls - 1),
      std::string(3 << 20, 'x'),  // larger than what is read, one endless line
      "DisplayMode REG_DWORD " + std::string(1 << 20, '0') + "\n",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(LoadText(text), StoredSettings{}) << text.substr(0, 40);
  }
  // A very long line does not hide the lines after it.
  EXPECT_EQ(LoadText(std::string(100000, 'z') + "\nDisplayMode REG_DWORD 03000000\n").DisplayMode,
            3);
}

TEST(SettingsFile, SomethingOtherThanAFileLeavesTheDefaults) {
  TempDir dir;
  // These are assertions because a failed mkdir or mkfifo would turn the case into a second
  // missing path.
  ASSERT_EQ(mkdir((dir / "directory").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const std::string& path : {dir / "missing", dir / "directory", dir / "pipe",
                                  std::string("/dev/zero"), std::string()}) {
    StoredSettings settings;
    // Opening a pipe that has no writer can block for good, and /dev/zero has no end, so a
    // careless reader would hang here instead of failing.
    ExpectFinishes("loading " + path, [&] { EXPECT_EQ(LoadSettingsFile(path, settings), 1); });
    EXPECT_EQ(settings, StoredSettings{}) << path;
  }
}

// Both functions get a default struct of their own: `stored` makes the input for the clamp,
// `expected` describes the result without going through it.
struct ClampCase {
  const char* name;
  std::function<void(StoredSettings&)> stored;
  std::function<void(StoredSettings&)> expected;  // applied to the defaults
};

TEST(SettingsFile, OutOfRangeValuesAreClampedOrReplaced) {
  // Stands for a value that goes back to its default.
  auto none = [](StoredSettings&) {};
  // Quantities move to the nearest limit, such as 10 to 80 for NMIFrequency and 1 to 30 for
  // SpinnerRate, while choices out of range go back to the default. The huge NMIFrequency must be
  // compared unsigned: as a signed number it would be negative and end at 10 instead of 80.
  // SoundChannelEnable keeps its low four bits, so 0xF5 becomes 0x05.
  const ClampCase cases[] = {
      {"NMIFrequency 0", [](auto& s) { s.NMIFrequency = 0; }, [](auto& s) { s.NMIFrequency = 10; }},
      {"NMIFrequency huge", [](auto& s) { s.NMIFrequency = 4000000000u; },
       [](auto& s) { s.NMIFrequency = 80; }},
      {"NMIFrequency at the edges", [](auto& s) { s.NMIFrequency = 10; },
       [](auto& s) { s.NMIFrequency = 10; }},
      {"VideoRefreshRate 0", [](auto& s) { s.VideoRefreshRate = 0; },
       [](auto& s) { s.VideoRefreshRate = 1; }},
      {"VideoRefreshRate negative", [](auto& s) { s.VideoRefreshRate = -5; },
       [](auto& s) { s.VideoRefreshRate = 1; }},
      {"VideoRefreshRate 13", [](auto& s) { s.VideoRefreshRate = 13; },
       [](auto& s) { s.VideoRefreshRate = 12; }},
      {"VolumeLevel 15", [](auto& s) { s.VolumeLevel = 15; }, [](auto& s) { s.VolumeLevel = 14; }},
      {"DisplayMode 9", [](auto& s) { s.DisplayMode = 9; }, none},
      {"DisplayMode -1", [](auto& s) { s.DisplayMode = -1; }, none},
      {"DisplayMode 3 stays", [](auto& s) { s.DisplayMode = 3; },
       [](auto& s) { s.DisplayMode = 3; }},
      {"NMIControlType 3", [](auto& s) { s.NMIControlType = 3; }, none},
      {"Scaling and CrtEffect 3",
       [](auto& s) {
         // One above the highest choice, and the largest unsigned value. Both become 0, not the
         // nearest valid choice, 2.
         s.Scaling = 3;
         s.CrtEffect = 0xFFFFFFFFu;
       },
       none},
      {"Scaling and CrtEffect 2 stay",
       [](auto& s) {
         s.Scaling = 2;
         s.CrtEffect = 2;
       },
       [](auto& s) {
         s.Scaling = 2;
         s.CrtEffect = 2;
       }},
      {"display flags nonzero",
       [](auto& s) {
         s.PixelAspect = 5;
         // No bit of the low byte is set, yet the flag must become 1: the test is for nonzero, not
         // for the low byte. The border beside it defaults to 1, so its 0 shows that a valid zero
         // is kept.
         s.SmoothScaling = 0x100;
         s.ScreenshotBorder = 0;
       },
       [](auto& s) {
         s.PixelAspect = 1;
         s.SmoothScaling = 1;
         s.ScreenshotBorder = 0;
       }},
      {"flags nonzero",
       [](auto& s) {
         s.MultiThreaded = 7;
         s.LockCPUSpeed = 0x80000000u;
         s.TrapInvalidOps = 2;
         s.SoundEnabled = 0;
         s.SpriteLimit = 3;
         s.SuperGameModule = 9;
       },
       [](auto& s) {
         // Only the differences from the defaults are listed. The other four flags also become 1,
         // which is what they default to.
         s.SoundEnabled = 0;
         s.SpriteLimit = 1;
       }},
      {"SoundChannelEnable high bits", [](auto& s) { s.SoundChannelEnable = 0xF5; },
       [](auto& s) { s.SoundChannelEnable = 0x05; }},
      {"CustomSize 0 x 0",
       [](auto& s) {
         s.CustomSize = {0, 0};
       },
       [](auto& s) {
         s.CustomSize = {64, 64};
       }},
      {"CustomSize negative and huge",
       [](auto& s) {
         // Each side is clamped on its own and as a signed number, so -300 goes up to 64 and
         // 100000 down to 8192.
         s.CustomSize = {-300, 100000};
       },
       [](auto& s) {
         s.CustomSize = {64, 8192};
       }},
      {"joystick devices",
       [](auto& s) {
         // One step outside the range at either end, which runs from -1 to 15. Both give -1; 16 is
         // not pulled back to 15.
         s.PrimaryJoyDevice = 16;
         s.SecondaryJoyDevice = -2;
       },
       none},
      {"joystick 15 stays", [](auto& s) { s.PrimaryJoyDevice = 15; },
       [](auto& s) { s.PrimaryJoyDevice = 15; }},
      {"key entries out of range",
       [](auto& s) {
         // Each line spoils one member of a different entry, just past a limit in five of the six.
         // A single bad member resets its whole entry.
         s.PrimaryKeyMap[0].device = 16;
         s.PrimaryKeyMap[1].button = 32;
         s.PrimaryKeyMap[2].button = -2;
         s.SecondaryKeyMap[3].keyCode = 256;
         s.SecondaryKeyMap[4].keyCode = -1;
         s.SecondaryKeyMap[5].device = -2;
       },
       none},
      {"SpinnerRate 0", [](auto& s) { s.SpinnerRate = 0; }, [](auto& s) { s.SpinnerRate = 1; }},
      {"SpinnerRate 99", [](auto& s) { s.SpinnerRate = 99; }, [](auto& s) { s.SpinnerRate = 30; }},
      {"controller types no type has",
       [](auto& s) {
         // Type names must match in case, unlike the value names in the file, so "Hand" is not
         // "hand".
         s.Controller1Type = "Hand";
         s.Controller2Type = "joystick";
       },
       none},
      {"controller types stay",
       [](auto& s) {
         s.Controller1Type = "none";
         s.Controller2Type = "super-action";
       },
       [](auto& s) {
         s.Controller1Type = "none";
         s.Controller2Type = "super-action";
       }},
      {"a Roller Controller takes both ports", [](auto& s) { s.Controller2Type = "roller"; },
       [](auto& s) {
         // Only the second port was set to the roller; the first, left at "hand", has to follow.
         s.Controller1Type = "roller";
         s.Controller2Type = "roller";
       }},
      {"extra key entries out of range",
       [](auto& s) {
         // The entries beyond the first 18 are held to the same limits.
         s.PrimaryKeyMap[kInputPurple].device = 16;
         s.SecondaryKeyMap[kInputSpinLeft].keyCode = 300;
       },
       none},
      {"key entries in range stay",
       [](auto& s) {
         // The upper limits in one entry and the lower ones in the other: device -1 to 15, button
         // -1 to 31, key code 0 to 255. Key data of -1 is kept as it is.
         s.PrimaryKeyMap[0] = {15, 31, 255, -1};
         s.SecondaryKeyMap[17] = {-1, -1, 0, 0};
       },
       [](auto& s) {
         s.PrimaryKeyMap[0] = {15, 31, 255, -1};
         s.SecondaryKeyMap[17] = {-1, -1, 0, 0};
       }},
  };
  for (const ClampCase& c : cases) {
    StoredSettings settings;
    c.stored(settings);
    ClampLoadedSettings(settings);
    StoredSettings expected;
    c.expected(expected);
    EXPECT_EQ(settings, expected) << c.name;
  }
  // A whole file of out-of-range values: one faulty key entry goes back to its own
  // controller's default, not to the other's.
  StoredSettings wild = ChangedSettings();
  wild.SecondaryKeyMap[13].keyCode = 1000;
  ClampLoadedSettings(wild);
  EXPECT_EQ(wild.SecondaryKeyMap[13], StoredSettings{}.SecondaryKeyMap[13]);
  // Its neighbour was changed too but is valid, so it must survive: the repair works entry by
  // entry, not on the map as a whole.
  EXPECT_EQ(wild.SecondaryKeyMap[12], ChangedSettings().SecondaryKeyMap[12]);
}

TEST(SettingsFile, SaveCreatesTheDirectoryAndAPrivateFile) {
  TempDir dir;
  // Neither directory exists yet, so the save has to create both levels.
  const std::string path = dir / "config/zantorwin/settings";
  SaveSettingsFile(path, ChangedSettings());
  struct stat info {};
  ASSERT_EQ(stat((dir / "config/zantorwin").c_str(), &info), 0);
  // The mask strips the file type from the mode. Directories and files created with the usual
  // modes and umask would be readable by others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The settings file must be alone: a temporary used for writing may not stay behind.
  EXPECT_EQ(Entries(dir / "config/zantorwin"), std::vector<std::string>{"settings"});
  EXPECT_EQ(ReadFile(path), SettingsFileText(ChangedSettings()));
}

TEST(SettingsFile, SaveReplacesTheOldFileThroughALink) {
  TempDir dir;
  WriteFile(dir / "real/settings", kDefaultFile);
  std::filesystem::create_symlink(dir / "real/settings", dir / "settings");
  // Renaming a new file over the link would replace the link itself, so the save has to write to
  // the link's target.
  SaveSettingsFile(dir / "settings", ChangedSettings());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "settings"));
  EXPECT_EQ(ReadFile(dir / "real/settings"), SettingsFileText(ChangedSettings()));
  EXPECT_EQ(Entries(dir / "real"), std::vector<std::string>{"settings"});
}

TEST(SettingsFile, AFailedSaveKeepsTheOldFile) {
  TempDir dir;
  // The target is a directory: the rename fails, for root too.
  ASSERT_EQ(mkdir((dir / "settings").c_str(), 0700), 0);
  WriteFile(dir / "settings/inside", "kept");
  // The result is 1 although nothing could be saved, so the test looks at what is on the disk. The
  // last check makes sure that no temporary is left beside the target.
  EXPECT_EQ(SaveSettingsFile(dir / "settings", ChangedSettings()), 1);
  EXPECT_EQ(ReadFile(dir / "settings/inside"), "kept");
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"settings"});

  // A parent that is a file: nothing can be created.
  WriteFile(dir / "file", "plain");
  SaveSettingsFile(dir / "file/settings", ChangedSettings());
  EXPECT_EQ(ReadFile(dir / "file"), "plain");
}

TEST(SettingsFile, AWriteThatFailsHalfwayKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "settings";
  WriteFile(path, kDefaultFile);
  // The file-size limit stops the temporary's write after 512 bytes, for root too.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, because a process without privileges could not raise the hard
  // one again. The text is longer than 512 bytes: the two main key maps alone take 1152 digits.
  small.rlim_cur = 512;
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // an error, which is the case wanted here. It has to be in place before the limit is.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteFileAtomically(path, SettingsFileText(ChangedSettings()));
  // The limit is lifted before the checks, since it holds for the whole process and would also hit
  // a test log written to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(path), kDefaultFile);
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"settings"});
}

TEST(SettingsFile, PathFollowsTheBaseDirectoryRules) {
  struct PathCase {
    std::optional<std::string> configHome;
    const char* expected;
  };
  // Only an absolute XDG_CONFIG_HOME is used. Unset, empty and relative values all lead to .config
  // under HOME.
  const PathCase cases[] = {
      {"/cfg", "/cfg/zantorwin/settings"},
      {std::nullopt, "/home/player/.config/zantorwin/settings"},
      {"", "/home/player/.config/zantorwin/settings"},
      {"relative/cfg", "/home/player/.config/zantorwin/settings"},
  };
  ScopedEnv home("HOME", "/home/player");
  for (const PathCase& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(SettingsFilePath(), c.expected) << c.configHome.value_or("(unset)");
  }
  // Unset here so that a value from the surrounding environment cannot decide the result; HOME is
  // still the one set above.
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(XdgDataHome(), "/home/player/.local/share");
}

}  // namespace
