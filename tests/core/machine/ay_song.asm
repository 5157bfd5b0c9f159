; SPDX-License-Identifier: MIT
; A cartridge that keeps the Super Game Module's sound chip busy, for the save-state round
; trips: every pass of its loop (about 2,700 cycles) gives tone A a new period, tone B
; follows it an octave and a bit lower, channel C plays noise with a drifting period, B
; takes its level from the envelope, and every 64th pass restarts the envelope with another
; shape. It starts at once, its interrupt off (cartridge_start.inc).

AY_ADDRESS:     equ 0x50
AY_WRITE:       equ 0x51
counter:        equ 0x7000

                include "cartridge_start.inc"
                ld hl, 0
                ld (counter), hl
                ld b, 7                 ; mixer: tones A and B, noise C
                ld a, 0x1C
                call write
                ld b, 8                 ; A at level 12, B from the envelope, C at 10
                ld a, 12
                call write
                ld b, 9
                ld a, 0x10
                call write
                ld b, 10
                ld a, 10
                call write
                ld b, 11                ; envelope period 0x0180
                ld a, 0x80
                call write
                ld b, 12
                ld a, 0x01
                call write

pass:           ld hl, (counter)
                inc hl
                ld (counter), hl
                ld a, l                 ; tone A: 0x100 + (counter & 0xFF)
                ld b, 0
                call write
                ld a, 1
                ld b, 1
                call write
                ld a, l                 ; tone B: 0x180 + (counter & 0xFF) ... a lower pitch
                add a, 0x40
                ld b, 2
                call write
                ld a, 1
                ld b, 3
                call write
                ld a, l                 ; noise period: bits 2-6 of the counter
                rrca
                rrca
                and 0x1F
                ld b, 6
                call write
                ld a, l                 ; every 64th pass: the envelope again, shape from
                and 0x3F                ; the counter's bits 6-9 (8-15, the repeating ones)
                jr nz, wait
                add hl, hl
                add hl, hl
                ld a, h
                and 0x07
                or 0x08
                ld b, 13
                call write
wait:           ld b, 160               ; about 2,100 cycles
delay:          djnz delay
                jr pass

write:          push af                 ; register B := A
                ld a, b
                out (AY_ADDRESS), a
                pop af
                out (AY_WRITE), a
                ret
