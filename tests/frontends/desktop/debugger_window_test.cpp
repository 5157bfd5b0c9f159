// SPDX-License-Identifier: MIT
// The debugger's window in the program on the offscreen platform: a breakpoint set by a
// click stops the emulation there and opens the window at the stop, a step, the registers,
// the viewers' pixels against the runner's picture, and the layout's file.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <fstream>

#include "frontends/desktop/debugger/debugger_window.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// LD A,$05; LD ($7010),A; INC A; JR $8125
const std::string kStoreProgram =
    CartridgeWithCode({0x3E, 0x05, 0x32, 0x10, 0x70, 0x3C, 0x18, 0xFD});

// Graphics 1 with the display off, VRAM filled with L XOR H of its address, the sprites
// ended at the first, the display on, then JR $: a picture that stays as it is.
const std::string kPictureProgram = CartridgeWithCode(
    {0xF3,              // 8120 DI
     0x21, 0x56, 0x81,  // 8121 LD HL,registers
     0x06, 0x10,        // 8124 LD B,16
     0x0E, 0xBF,        // 8126 LD C,$BF
     0xED, 0xB3,        // 8128 OTIR
     0xAF,              // 812A XOR A
     0xD3, 0xBF,        // 812B OUT ($BF),A
     0x3E, 0x40,        // 812D LD A,$40
     0xD3, 0xBF,        // 812F OUT ($BF),A      VRAM $0000 on
     0x11, 0x00, 0x40,  // 8131 LD DE,$4000
     0x21, 0x00, 0x00,  // 8134 LD HL,0
     0x7D,              // 8137 LD A,L
     0xAC,              // 8138 XOR H
     0xD3, 0xBE,        // 8139 OUT ($BE),A
     0x23,              // 813B INC HL
     0x1B,              // 813C DEC DE
     0x7A,              // 813D LD A,D
     0xB3,              // 813E OR E
     0x20, 0xF6,        // 813F JR NZ,$8137
     0xAF,              // 8141 XOR A
     0xD3, 0xBF,        // 8142 OUT ($BF),A
     0x3E, 0x5B,        // 8144 LD A,$5B
     0xD3, 0xBF,        // 8146 OUT ($BF),A      VRAM $1B00
     0x3E, 0xD0,        // 8148 LD A,$D0
     0xD3, 0xBE,        // 814A OUT ($BE),A      no sprites
     0x3E, 0xC0,        // 814C LD A,$C0
     0xD3, 0xBF,        // 814E OUT ($BF),A
     0x3E, 0x81,        // 8150 LD A,$81
     0xD3, 0xBF,        // 8152 OUT ($BF),A      R1: the display on
     0x18, 0xFE,        // 8154 JR $
     // 8156: R0-R7 (R1 with the display off), each value then the register's command
     0x00, 0x80, 0x80, 0x81, 0x06, 0x82, 0x80, 0x83, 0x00, 0x84, 0x36, 0x85, 0x07, 0x86, 0xF4,
     0x87});

class DebuggerWindowTest : public ProgramTest {
 protected:
  DebuggerWindow& Open(MainWindow& window) {
    window.OnActivateApp(true);
    window.OnCommand(Command::kDebugger);
    DebuggerWindow* debugger = window.GetDebuggerWindow();
    EXPECT_NE(debugger, nullptr);
    return *debugger;
  }
  // Waits for a stop at `pc` to reach the window.
  static bool StopsAt(MainWindow& window, DebuggerWindow& debugger, uint16_t pc) {
    return WaitFor([&] {
      return window.DebuggerStopped() && debugger.Snapshot().stopped &&
             debugger.Snapshot().regs.pc == pc;
    });
  }
  static QString Cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item != nullptr ? item->text() : QString();
  }
};

TEST_F(DebuggerWindowTest, AClickedBreakpointStopsThereThenAStepAndTheRegisters) {
  MainWindow& window = Start({WriteFile("store.rom", kStoreProgram)});
  DebuggerWindow& debugger = Open(window);
  EXPECT_TRUE(debugger.isVisible());
  debugger.Break();
  ASSERT_TRUE(WaitFor([&] { return window.DebuggerStopped() && debugger.Snapshot().stopped; }));

  debugger.ShowDisassemblyAt(0x8120);
  QTableWidget* listing = debugger.Disassembly();
  ASSERT_EQ(debugger.RowAddress(1), 0x8122);
  EXPECT_EQ(Cell(listing, 1, 3), QStringLiteral("LD ($7010),A"));
  const QRect mark = listing->visualRect(listing->model()->index(1, 0));
  QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, mark.center());
  EXPECT_TRUE(Cell(listing, 1, 0).contains(QStringLiteral("●")));
  ASSERT_EQ(debugger.BreakpointList()->rowCount(), 1);
  EXPECT_EQ(Cell(debugger.BreakpointList(), 0, 2), QStringLiteral("8122"));

  // From the reset the program comes to the breakpoint, and the window shows the stop.
  window.OnReset();
  debugger.Continue();
  ASSERT_TRUE(StopsAt(window, debugger, 0x8122));
  EXPECT_TRUE(debugger.isVisible());
  QTableWidget* registers = debugger.Registers();
  EXPECT_EQ(Cell(registers, 7, 0), QStringLiteral("8122"));  // PC
  EXPECT_TRUE(Cell(registers, 0, 0).startsWith(QStringLiteral("05")));
  EXPECT_EQ(Locked(window, [](ConsoleMachine& m) { return m.GetCpu().regs.pc; }), 0x8122);

  debugger.StepInto();
  ASSERT_TRUE(StopsAt(window, debugger, 0x8125));
  EXPECT_EQ(debugger.Snapshot().Read(0x7010), 0x05);
  EXPECT_TRUE(debugger.MemoryView()->toPlainText().contains(QStringLiteral("7010  05")));

  // A register edited while stopped is the CPU's.
  registers->item(0, 0)->setText(QStringLiteral("4200"));
  EXPECT_EQ(Locked(window, [](ConsoleMachine& m) { return m.GetCpu().regs.af.w; }), 0x4200);
  debugger.StepInto();
  ASSERT_TRUE(StopsAt(window, debugger, 0x8126));
  EXPECT_EQ(debugger.Snapshot().regs.af.b.h, 0x43);  // INC A

  // Memory and VRAM edited a byte at a time while stopped; an address past VRAM changes none.
  const auto enter = [](QLineEdit* line, const char* text) {
    QTest::keyClicks(line, QString::fromLatin1(text));
    QTest::keyClick(line, Qt::Key_Return);
  };
  const auto vram = [&](uint16_t address) {
    return Locked(window,
                  [address](ConsoleMachine& m) { return m.GetVideoProcessor().PeekVram(address); });
  };
  enter(debugger.MemoryEdit(), "$7010=$AA");
  EXPECT_EQ(debugger.Snapshot().Read(0x7010), 0xAA);
  const uint8_t first = vram(0x0000);
  enter(debugger.VramEdit(), "$3FFF=$5A");
  enter(debugger.VramEdit(), "$4000=$77");
  EXPECT_EQ(vram(0x3FFF), 0x5A);
  EXPECT_EQ(vram(0x0000), first);
  EXPECT_TRUE(debugger.VramView()->toPlainText().contains(QStringLiteral("5A")));
  EXPECT_EQ(debugger.Snapshot().regs.pc, 0x8126) << "an edit runs nothing";

  // Closed while stopped, the window lets the game go on.
  debugger.close();
  EXPECT_FALSE(window.DebuggerStopped());
  const uint64_t slices = window.SlicesRun();
  EXPECT_TRUE(WaitFor([&] { return window.SlicesRun() > slices + 2; }));
}

// The runner's picture after forty frames and the name-table viewer's of the same still
// picture: the viewer is the picture inside the border.
TEST_F(DebuggerWindowTest, TheNameTableViewerDrawsWhatTheChipShows) {
  const std::string cart = WriteFile("picture.rom", kPictureProgram);
  const std::string png = (home.path / "picture.png").string();
  const std::string command = std::string(ZW_BIN_DIR) + "/zantorwin-headless --frames 40 --bios " +
                              ZW_BIN_DIR + "/COLECO.ROM --screenshot " + png + " " + cart +
                              " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const QImage picture(QString::fromStdString(png));
  ASSERT_EQ(picture.size(), QSize(272, 208));

  MainWindow& window = Start({cart});
  DebuggerWindow& debugger = Open(window);
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() >= 40; }));
  debugger.Break();
  ASSERT_TRUE(WaitFor([&] { return window.DebuggerStopped() && debugger.Snapshot().stopped; }));
  EXPECT_EQ(debugger.Snapshot().regs.pc, 0x8154);
  const QImage names = debugger.NameTableView()->pixmap().toImage();
  ASSERT_EQ(names.size(), QSize(256, 192));
  int differing = 0;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      differing += (names.pixel(x, y) & 0xFFFFFF) != (picture.pixel(x + 8, y + 8) & 0xFFFFFF);
    }
  }
  EXPECT_EQ(differing, 0);
  // The sprites ended at the first: the sprite viewer is the backdrop alone.
  const QImage sprites = debugger.SpriteView()->pixmap().toImage();
  EXPECT_EQ(sprites.pixel(0, 0) & 0xFFFFFF, picture.pixel(0, 0) & 0xFFFFFF);
  EXPECT_TRUE(debugger.VdpView()->toPlainText().contains(QStringLiteral("mode Graphics 1")));
}

TEST_F(DebuggerWindowTest, TheLayoutIsKeptBesideTheSettingsAndABadOneIsPassedOver) {
  MainWindow& window = Start();
  const fs::path layout = DebuggerWindow::LayoutPath().toStdString();
  ASSERT_EQ(layout.parent_path(), home.SettingsFile().parent_path());
  fs::create_directories(layout.parent_path());
  std::ofstream(layout) << "not a layout";
  DebuggerWindow& debugger = Open(window);
  EXPECT_TRUE(debugger.isVisible());
  debugger.resize(640, 480);
  debugger.close();
  const std::string kept = ReadAll(layout);
  ASSERT_GE(kept.size(), 8u);
  EXPECT_EQ(kept.substr(0, 4), std::string("ZWDL"));
}

}  // namespace
