// SPDX-License-Identifier: MIT
#include "frontends/desktop/debugger/machine_snapshot.h"

#include <algorithm>

#include "core/session/emulation_session.h"

// Copies the machine's state into plain members and, in snapshot_views, turns such a copy into the
// debugger's texts and pictures. Capture does all the reading of the live session; the functions
// after it work on the copied data and keep no state, so they can run in any order, later than the
// copy. The base helpers turn R2 to R6 into table addresses, and ModeOf decides how the pattern
// and name tables are read. The views' VRAM reads go through Vram, which wraps the address to 16
// KB, so no register value can lead outside the array.
void MachineSnapshot::Capture(EmulationSession& session, const SymbolTable* symbols) {
  ConsoleMachine& machine = session.Machine();
  const Z80Cpu& cpu = machine.GetCpu();
  regs = cpu.regs;
  cycle = cpu.GetCycleCounter();
  halted = cpu.halted;
  frames = session.GetFrames();
  const ConsoleMemory& map = machine.GetMemoryMap();
  // The counter is wider than an address: a 16-bit one would wrap from $FFFF to 0 and a loop over
  // 64 KB would not end.
  for (uint32_t address = 0; address < memory.size(); ++address) {
    memory[address] = map.Peek(static_cast<uint16_t>(address));
  }
  banks = machine.GetCartridgeBanks();
  banked = banks > 0;
  // With a bank count of 0 the board is not asked at all, and the bank reads as 0.
  bank = banked ? machine.GetCartridgeBoard()->GetSelectedBank() : 0;
  const VideoProcessor& video = machine.GetVideoProcessor();
  std::copy(video.GetVram().begin(), video.GetVram().end(), vram.begin());
  vdpRegisters = video.GetRegisters();
  vdpStatus = video.GetStatus();
  vdpAddress = video.GetAddress();
  std::copy_n(video.GetPalette(), palette.size(), palette.begin());
  SoundGenerator& sound = machine.GetSoundGenerator();
  for (int channel = 0; channel < 3; ++channel) tonePeriods[channel] = sound.GetPeriod(channel);
  for (int channel = 0; channel < 4; ++channel)
    attenuations[channel] = sound.GetAttenuation(channel);
  noise = sound.GetNoise();
  modulePresent = machine.IsSuperGameModulePresent();
  for (int r = 0; r < 16; ++r) ayRegisters[r] = machine.GetAy8910().GetRegister(r);
  const MachineDebugger& debugger = session.Debugger();
  stopped = debugger.IsStopped();
  // The text is made during the copy because it needs the live debugger; while the machine runs it
  // is empty, which also clears the text of an earlier stop.
  stopText = stopped ? QString::fromStdString(debugger.DescribeStop(symbols)) : QString();
  breakpoints = debugger.GetBreakpoints();
  valid = true;
}

namespace snapshot_views {
namespace {

enum class Mode { Graphics1, Graphics2, Multicolor, Text };

// The order of the tests settles registers with more than one mode bit set: R1 = $18 gives Text,
// and Graphics 2 in R0 counts only when R1 asks for neither Text nor Multicolor.
Mode ModeOf(const MachineSnapshot& s) {
  const uint8_t r0 = s.vdpRegisters[0];
  const uint8_t r1 = s.vdpRegisters[1];
  if ((r1 & 0x10) != 0) return Mode::Text;
  if ((r1 & 0x08) != 0) return Mode::Multicolor;
  if ((r0 & 0x02) != 0) return Mode::Graphics2;
  return Mode::Graphics1;
}

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Graphics1: return "Graphics 1";
    case Mode::Graphics2: return "Graphics 2";
    case Mode::Multicolor: return "Multicolor";
    case Mode::Text: return "Text";
  }
  return "";
}

// Steps of $400: R2 = $06 gives $1800.
uint16_t NameBase(const MachineSnapshot& s) {
  return static_cast<uint16_t>((s.vdpRegisters[2] & 0x0F) << 10);
}
// Steps of $40: R3 = $80 gives $2000. The pictures use this base for Graphics 1 only; in Graphics
// 2 the same register is a base bit and a mask (Graphics2Color).
uint16_t ColorBase(const MachineSnapshot& s) {
  return static_cast<uint16_t>(s.vdpRegisters[3] << 6);
}
uint16_t PatternBase(const MachineSnapshot& s) {
  return static_cast<uint16_t>((s.vdpRegisters[4] & 0x07) << 11);
}
// Steps of $80, the size of the table's 32 entries of four bytes: R5 = $36 gives $1B00.
uint16_t SpriteAttributeBase(const MachineSnapshot& s) {
  return static_cast<uint16_t>((s.vdpRegisters[5] & 0x7F) << 7);
}
uint16_t SpritePatternBase(const MachineSnapshot& s) {
  return static_cast<uint16_t>((s.vdpRegisters[6] & 0x07) << 11);
}

// Colour 0 is transparent: the backdrop shows, and a backdrop of 0 is black.
QRgb Color(const MachineSnapshot& s, int color) {
  const int backdrop = s.vdpRegisters[7] & 0x0F;
  const int shown = color != 0 ? color : backdrop;
  // The alpha byte is forced to opaque whatever the palette holds there, and palette entry 0 is
  // never read.
  return shown == 0 ? qRgb(0, 0, 0) : QRgb(0xFF000000u | s.palette[shown]);
}

uint8_t Vram(const MachineSnapshot& s, uint32_t address) {
  return s.vram[address & 0x3FFF];
}

// Graphics 2's pattern and colour bytes of row `row` of entry `index` (0-767), through the
// masks in R3 and R4.
uint8_t Graphics2Pattern(const MachineSnapshot& s, uint32_t index, uint32_t row) {
  // Bit 2 of R4 picks $0000 or $2000; bits 0 and 1 let the upper index bits through. With R4 = $03
  // entry 256 reads from $0800, its own third; with R4 = $00 the mask is $7FF and entry 256 falls
  // back on entry 0, so the three thirds share one table.
  const uint32_t mask = ((s.vdpRegisters[4] & 3u) << 11) | 0x7FF;
  return Vram(s, ((s.vdpRegisters[4] & 4u) << 11) | ((index * 8 + row) & mask));
}
uint8_t Graphics2Color(const MachineSnapshot& s, uint32_t index, uint32_t row) {
  // Bit 7 of R3 is the base and the other seven bits widen the mask. R3 = $FF puts entry 256 at
  // $2800; R3 = $80 leaves a mask of $3F, so the same 64 bytes, eight entries' worth, repeat.
  const uint32_t mask = ((s.vdpRegisters[3] & 0x7Fu) << 6) | 0x3F;
  return Vram(s, ((s.vdpRegisters[3] & 0x80u) << 6) | ((index * 8 + row) & mask));
}

// The top bit is the leftmost pixel. A width of 6, used for text, drops the two low bits. Nothing
// is clipped here, so the caller must keep x + width and y inside the image.
void DrawByte(QImage& image, int x, int y, uint8_t bits, int width, QRgb on, QRgb off) {
  for (int bit = 0; bit < width; ++bit) {
    image.setPixel(x + bit, y, (bits & (0x80 >> bit)) != 0 ? on : off);
  }
}

}  // namespace

QString HexDump(const uint8_t* bytes, uint32_t first, uint32_t count) {
  QString text;
  // A full line takes 72 characters (4 + 1 + 48 + 2 + 16 + 1), so 76 leaves some room; a partial
  // last line is not counted, and the string grows by itself if it must.
  text.reserve(static_cast<int>(count / 16 * 76));
  for (uint32_t line = first; line < first + count; line += 16) {
    QString hex = QStringLiteral("%1 ").arg(line, 4, 16, QLatin1Char('0')).toUpper();
    QString ascii;
    for (uint32_t i = 0; i < 16 && line + i < first + count; ++i) {
      const uint8_t b = bytes[line + i];
      hex += QStringLiteral(" %1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
      ascii += b >= 0x20 && b < 0x7F ? QChar(b) : QChar('.');
    }
    text += hex + QStringLiteral("  ") + ascii + QLatin1Char('\n');
  }
  return text;
}

QString VdpText(const MachineSnapshot& s) {
  const auto& r = s.vdpRegisters;
  const auto hex = [](uint32_t v, int width) {
    return QStringLiteral("$%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
  };
  QString text;
  for (int i = 0; i < 8; ++i) text += QStringLiteral("R%1 %2\n").arg(i).arg(hex(r[i], 2));
  text += QStringLiteral("\nmode %1%2%3\n")
              .arg(QString::fromLatin1(ModeName(ModeOf(s))))
              .arg((r[1] & 0x40) != 0 ? QStringLiteral(", display on")
                                      : QStringLiteral(", display off"))
              .arg((r[1] & 0x20) != 0 ? QStringLiteral(", NMI on") : QStringLiteral(", NMI off"));
  // The size is given once and fills both %1 places, so 16 becomes 16x16.
  text += QStringLiteral("sprites %1x%1%2\n")
              .arg((r[1] & 0x02) != 0 ? 16 : 8)
              .arg((r[1] & 0x01) != 0 ? QStringLiteral(", magnified") : QString());
  text += QStringLiteral("name table %1\ncolour table %2\npattern table %3\n")
              .arg(hex(NameBase(s), 4), hex(ColorBase(s), 4), hex(PatternBase(s), 4));
  text += QStringLiteral("sprite attributes %1\nsprite patterns %2\n")
              .arg(hex(SpriteAttributeBase(s), 4), hex(SpritePatternBase(s), 4));
  text += QStringLiteral("text colour %1, backdrop %2\n").arg(r[7] >> 4).arg(r[7] & 15);
  // The low five bits are a sprite number beside the three flags: $45 reads as fifth sprite 1,
  // sprite 5.
  text += QStringLiteral("\nstatus %1: frame %2, fifth sprite %3, collision %4, sprite %5\n")
              .arg(hex(s.vdpStatus, 2))
              .arg((s.vdpStatus & 0x80) != 0 ? 1 : 0)
              .arg((s.vdpStatus & 0x40) != 0 ? 1 : 0)
              .arg((s.vdpStatus & 0x20) != 0 ? 1 : 0)
              .arg(s.vdpStatus & 0x1F);
  text += QStringLiteral("address %1\n").arg(hex(s.vdpAddress, 4));
  return text;
}

QString SpriteText(const MachineSnapshot& s) {
  QString text = QStringLiteral(" #    Y    X  name colour early\n");
  const uint16_t base = SpriteAttributeBase(s);
  for (int i = 0; i < 32; ++i) {
    const uint8_t y = Vram(s, base + 4u * i);
    // The terminator ends the list, so entries after it are not shown even if they hold data. Y is
    // printed raw, without the offset SpriteImage applies.
    if (y == 0xD0) {
      text += QStringLiteral("%1  end ($D0)\n").arg(i, 2);
      break;
    }
    const uint8_t attributes = Vram(s, base + 4u * i + 3);
    text += QStringLiteral("%1  %2  %3   %4     %5     %6\n")
                .arg(i, 2)
                .arg(y, 3)
                .arg(Vram(s, base + 4u * i + 1), 3)
                .arg(Vram(s, base + 4u * i + 2), 3)
                .arg(attributes & 15, 2)
                .arg((attributes & 0x80) != 0 ? 1 : 0);
  }
  text += QStringLiteral("\nfifth sprite %1 (sprite %2), collision %3\n")
              .arg((s.vdpStatus & 0x40) != 0 ? 1 : 0)
              .arg(s.vdpStatus & 0x1F)
              .arg((s.vdpStatus & 0x20) != 0 ? 1 : 0);
  return text;
}

QString SoundText(const MachineSnapshot& s) {
  QString text = QStringLiteral("SN76489A\n");
  for (int c = 0; c < 3; ++c) {
    text += QStringLiteral("tone %1  period %2  attenuation %3\n")
                .arg(c)
                .arg(s.tonePeriods[c], 4)
                .arg(s.attenuations[c], 2);
  }
  text +=
      QStringLiteral("noise   control %1  attenuation %2\n").arg(s.noise).arg(s.attenuations[3]);
  // The AY registers are captured either way but shown only with the module present.
  if (!s.modulePresent) return text + QStringLiteral("\nno Super Game Module\n");
  text += QStringLiteral("\nAY-3-8910 (module)\n");
  for (int r = 0; r < 16; ++r) {
    text += QStringLiteral("R%1 $%2%3")
                .arg(r, 2)
                .arg(QStringLiteral("%1").arg(s.ayRegisters[r], 2, 16, QLatin1Char('0')).toUpper())
                .arg(r % 4 == 3 ? QStringLiteral("\n") : QStringLiteral("   "));
  }
  return text;
}

QImage PatternImage(const MachineSnapshot& s) {
  QImage image(128, 128, QImage::Format_RGB32);
  const Mode mode = ModeOf(s);
  for (int n = 0; n < 256; ++n) {
    const int x = (n % 16) * 8;
    const int y = (n / 16) * 8;
    for (int row = 0; row < 8; ++row) {
      uint8_t bits = 0;
      // Colour 15 on colour 1, kept by Multicolor alone, whose pattern bytes are themselves
      // colours; the other modes replace it.
      uint8_t color = 0xF1;
      switch (mode) {
        case Mode::Graphics2:
          bits = Graphics2Pattern(s, n, row);
          color = Graphics2Color(s, n, row);
          break;
        case Mode::Graphics1:
          bits = Vram(s, PatternBase(s) + 8u * n + row);
          // One colour byte serves eight patterns: pattern 17 takes byte 2, its high half for set
          // bits and its low half for clear ones.
          color = Vram(s, ColorBase(s) + n / 8);
          break;
        case Mode::Text:
          bits = Vram(s, PatternBase(s) + 8u * n + row);
          color = s.vdpRegisters[7];
          break;
        case Mode::Multicolor: bits = Vram(s, PatternBase(s) + 8u * n + row); break;
      }
      DrawByte(image, x, y + row, bits, 8, Color(s, color >> 4), Color(s, color & 15));
    }
  }
  return image;
}

QImage NameTableImage(const MachineSnapshot& s) {
  const Mode mode = ModeOf(s);
  const int columns = mode == Mode::Text ? 40 : 32;
  const int cell = mode == Mode::Text ? 6 : 8;
  QImage image(columns * cell, 192, QImage::Format_RGB32);
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The table is packed to the mode's width, so row 1 starts at offset 40 in text and 32
      // otherwise.
      const uint8_t name = Vram(s, NameBase(s) + static_cast<uint32_t>(row * columns + column));
      const int x = column * cell;
      for (int line = 0; line < 8; ++line) {
        const int y = row * 8 + line;
        switch (mode) {
          case Mode::Text: {
            const uint8_t bits = Vram(s, PatternBase(s) + 8u * name + line);
            DrawByte(image, x, y, bits, 6, Color(s, s.vdpRegisters[7] >> 4),
                     Color(s, s.vdpRegisters[7] & 15));
            break;
          }
          case Mode::Graphics1: {
            const uint8_t color = Vram(s, ColorBase(s) + name / 8);
            DrawByte(image, x, y, Vram(s, PatternBase(s) + 8u * name + line), 8,
                     Color(s, color >> 4), Color(s, color & 15));
            break;
          }
          case Mode::Graphics2: {
            // Each eight rows of the screen use their own 256 entries: name 5 in row 9 is entry
            // 261.
            const uint32_t index = static_cast<uint32_t>((row / 8) * 256 + name);
            const uint8_t color = Graphics2Color(s, index, line);
            DrawByte(image, x, y, Graphics2Pattern(s, index, line), 8, Color(s, color >> 4),
                     Color(s, color & 15));
            break;
          }
          case Mode::Multicolor: {
            const uint8_t block = Vram(s, PatternBase(s) + 8u * name + (row & 3) * 2 + line / 4);
            for (int px = 0; px < 8; ++px) {
              image.setPixel(x + px, y, Color(s, px < 4 ? block >> 4 : block & 15));
            }
            break;
          }
        }
      }
    }
  }
  return image;
}

QImage SpriteImage(const MachineSnapshot& s) {
  QImage image(256, 192, QImage::Format_RGB32);
  image.fill(Color(s, 0));
  const bool large = (s.vdpRegisters[1] & 0x02) != 0;
  const int magnify = (s.vdpRegisters[1] & 0x01) != 0 ? 2 : 1;
  const int size = large ? 16 : 8;
  const uint16_t attributes = SpriteAttributeBase(s);
  int count = 0;
  while (count < 32 && Vram(s, attributes + 4u * count) != 0xD0) ++count;
  // The earlier sprite is drawn over the later.
  for (int i = count - 1; i >= 0; --i) {
    const uint8_t rawY = Vram(s, attributes + 4u * i);
    const int y = (rawY > 0xE0 ? rawY - 256 : rawY) + 1;
    const uint8_t tag = Vram(s, attributes + 4u * i + 3);
    // The early clock bit moves the sprite 32 pixels left, so X = 10 becomes -22 and the part left
    // of the picture is clipped below.
    const int x = Vram(s, attributes + 4u * i + 1) - ((tag & 0x80) != 0 ? 32 : 0);
    const int color = tag & 15;
    // A transparent sprite must be skipped: Color would turn 0 into the backdrop and paint it over
    // the sprites already drawn.
    if (color == 0) continue;
    // A large sprite uses four patterns in a row from a multiple of four, so name $07 starts at
    // $04.
    const uint8_t name = Vram(s, attributes + 4u * i + 2) & (large ? 0xFC : 0xFF);
    for (int row = 0; row < size; ++row) {
      for (int column = 0; column < size; ++column) {
        // The patterns run down the left half and then down the right: column 10, row 3 is byte 16
        // + 3 = 19 from the name's start. For small sprites column / 8 is 0.
        const uint32_t byte = 8u * name + (column / 8) * 16 + row;
        const uint8_t bits = Vram(s, SpritePatternBase(s) + byte);
        if ((bits & (0x80 >> (column % 8))) == 0) continue;
        for (int dy = 0; dy < magnify; ++dy) {
          for (int dx = 0; dx < magnify; ++dx) {
            const int px = x + column * magnify + dx;
            const int py = y + row * magnify + dy;
            // The test is made for each pixel because setPixel does not clip, and a sprite may
            // hang over an edge.
            if (px >= 0 && px < 256 && py >= 0 && py < 192) image.setPixel(px, py, Color(s, color));
          }
        }
      }
    }
  }
  return image;
}

}  // namespace snapshot_views
