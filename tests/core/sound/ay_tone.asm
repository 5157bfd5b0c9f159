; SPDX-License-Identifier: MIT
; A cartridge that plays the Super Game Module's sound chip: channel A at period 448
; (1,789,772.5 / (16 x 448) = 249.7 Hz), step 12, tone only, then nothing else.
; It starts at once, its interrupt off (cartridge_start.inc).

AY_ADDRESS:     equ 0x50
AY_WRITE:       equ 0x51

                include "cartridge_start.inc"
                ld hl, registers
                ld b, 0
next:           ld a, b
                out (AY_ADDRESS), a
                ld a, (hl)
                out (AY_WRITE), a
                inc hl
                inc b
                ld a, b
                cp 14
                jr nz, next
idle:           jr idle

; R0-R13: tone A 0x1C0, B and C 0, noise 0, mixer: tone A only, volumes 12, 0, 0,
; envelope period 0, shape 0.
registers:      db 0xC0, 0x01, 0, 0, 0, 0, 0, 0x3E, 12, 0, 0, 0, 0, 0
