; SPDX-License-Identifier: MIT
; A cartridge that plays both sound chips with a change at every end of frame: the console
; chip's tone 0 through eight periods at a falling level, its white noise restarted at
; another shift rate every 16th frame, the module chip's channel A through 32 periods with
; its volume stepping. The display is blanked; it starts at once, its interrupt off
; (cartridge_start.inc).

SOUND:          equ 0xFF
AY_ADDRESS:     equ 0x50
AY_WRITE:       equ 0x51
VDP_CONTROL:    equ 0xBF

                include "cartridge_start.inc"
                ld a, 0x80              ; register 1: 16 KB, display blanked, no interrupt
                out (VDP_CONTROL), a
                ld a, 0x81
                out (VDP_CONTROL), a
                ld a, 7                 ; the module's mixer: tone A only
                out (AY_ADDRESS), a
                ld a, 0x3E
                out (AY_WRITE), a
                ld a, 0xF6              ; the noise at attenuation 6
                out (SOUND), a
                ld b, 0
frame:          in a, (VDP_CONTROL)     ; bit 7: the end of frame, cleared by the read
                rla
                jr nc, frame
                inc b
                ld a, b                 ; tone 0's period: the command, then the data byte
                and 7
                add a, a
                ld e, a
                ld d, 0
                ld hl, periods
                add hl, de
                ld a, (hl)
                out (SOUND), a
                inc hl
                ld a, (hl)
                out (SOUND), a
                ld a, b                 ; tone 0's attenuation: frame / 8, 0-7
                rrca
                rrca
                rrca
                and 7
                or 0x90
                out (SOUND), a
                ld a, b
                and 15
                jr nz, module
                ld a, b                 ; white noise at shift rate frame / 16
                rrca
                rrca
                rrca
                rrca
                and 3
                or 0xE4
                out (SOUND), a
module:         xor a                   ; channel A: period 0x100 + 8 x frame
                out (AY_ADDRESS), a
                ld a, b
                add a, a
                add a, a
                add a, a
                out (AY_WRITE), a
                ld a, 1
                out (AY_ADDRESS), a
                out (AY_WRITE), a
                ld a, 8                 ; its volume 8-15
                out (AY_ADDRESS), a
                ld a, b
                and 7
                add a, 8
                out (AY_WRITE), a
                jr frame

; Periods 254, 226, 202, 190, 170, 151, 135, 127 (440 Hz up an octave), as the two bytes.
periods:        db 0x8E, 0x0F, 0x82, 0x0E, 0x8A, 0x0C, 0x8E, 0x0B
                db 0x8A, 0x0A, 0x87, 0x09, 0x87, 0x08, 0x8F, 0x07
