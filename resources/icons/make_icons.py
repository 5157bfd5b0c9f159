#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the two 32 x 32, 16-colour icons and writes them as 4-bit palette PNGs.

Run from anywhere: python3 make_icons.py [output directory]. The PNGs are committed; run
this again only after changing a drawing below.
"""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 32

# The classic 16-colour palette; entry 5 (purple) is used by neither icon and serves as
# the transparent colour, the PNG form of an icon's mask.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, CLEAR, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


class Canvas:
    def __init__(self):
        self.pixels = [[CLEAR] * SIZE for _ in range(SIZE)]

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the inclusive rectangle (x0, y0)-(x1, y1)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.pixels[y][x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        rows = b""
        for row in self.pixels:
            rows += b"\0" + bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        header = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)
        palette = b"".join(bytes(rgb) for rgb in PALETTE)
        alpha = bytes(0 if i == CLEAR else 255 for i in range(len(PALETTE)))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
                chunk(b"tRNS", alpha) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def program_icon():
    """A framed black screen: colour bars across its upper part, four white lines below."""
    c = Canvas()
    c.rect(1, 3, 30, 26, SILVER)      # the set's frame
    c.frame(1, 3, 30, 26, GRAY)
    c.rect(4, 6, 27, 23, BLACK)       # the screen
    bars = [WHITE, YELLOW, AQUA, LIME, FUCHSIA, RED, BLUE, NAVY]
    for i, colour in enumerate(bars):
        c.rect(4 + 3 * i, 7, 6 + 3 * i, 12, colour)
    for y, width in ((15, 16), (17, 12), (19, 16), (21, 8)):
        x0 = 4 + (24 - width) // 2
        c.rect(x0, y, x0 + width - 1, y, WHITE)
    c.rect(10, 27, 21, 28, GRAY)      # the stand
    c.rect(7, 29, 24, 29, GRAY)
    return c


# 5 x 7 letters, one string per row.
LETTERS = {
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
}


def cartridge_icon():
    """A cartridge with its edge connector, bearing the word CART in yellow."""
    c = Canvas()
    c.rect(1, 2, 30, 25, GRAY)        # the shell
    c.frame(1, 2, 30, 25, BLACK)
    c.rect(5, 4, 26, 5, SILVER)       # grip ridge
    c.rect(2, 8, 29, 20, BLACK)       # the label
    c.frame(2, 8, 29, 20, SILVER)
    x = 4
    for letter in "CART":
        for dy, row in enumerate(LETTERS[letter]):
            for dx, bit in enumerate(row):
                if bit == "#":
                    c.pixels[11 + dy][x + dx] = YELLOW
        x += 6
    c.rect(6, 26, 25, 29, GREEN)      # the board's edge with its contacts
    for px in range(7, 25, 2):
        c.rect(px, 27, px, 29, OLIVE)
    return c


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    (out / "program.png").write_bytes(program_icon().png())
    (out / "cartridge.png").write_bytes(cartridge_icon().png())


if __name__ == "__main__":
    main()
