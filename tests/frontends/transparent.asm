; SPDX-License-Identifier: MIT
; A Graphics 1 screen on which every pixel is transparent (all patterns and colours 0) over
; a dark blue backdrop (R7 = 0x04), the display on: every pixel of the frame must show the
; backdrop. It starts at once, its interrupt off (cartridge_start.inc).

VDP_DATA:       equ 0xBE
VDP_CONTROL:    equ 0xBF

                include "cartridge_start.inc"
                ; The 16 KB of VRAM cleared first, then the registers.
                xor a
                out (VDP_CONTROL), a
                ld a, 0x40
                out (VDP_CONTROL), a
                ld bc, 0x4000
clear:          xor a
                out (VDP_DATA), a
                dec bc
                ld a, b
                or c
                jr nz, clear
                ld hl, registers
                ld b, 16
                ld c, VDP_CONTROL
                otir
idle:           jr idle

; (value, 0x80 + register) for R0-R7: Graphics 1, 16 KB, display on, interrupt off; names
; 0x1800, colours 0x2000, patterns 0x0000, sprite attributes 0x1B00, sprite patterns 0x3800.
registers:      db 0x00, 0x80, 0xC0, 0x81, 0x06, 0x82, 0x80, 0x83
                db 0x00, 0x84, 0x36, 0x85, 0x07, 0x86, 0x04, 0x87
