; SPDX-License-Identifier: MIT
; A cartridge that shows one colour a frame: the display blanked (the whole picture, border
; and all, in the backdrop colour) and the backdrop stepped through the 16 colours, one step
; at each end of frame. Where every frame is shown, all of them appear; where only every
; fourth is, only four ever do. It starts at once, its interrupt off (cartridge_start.inc).

VDP_CONTROL:    equ 0xBF

                include "cartridge_start.inc"
                ld a, 0x80              ; register 1: 16 KB, display blanked, no interrupt
                out (VDP_CONTROL), a
                ld a, 0x81
                out (VDP_CONTROL), a
                ld b, 0
frame:          in a, (VDP_CONTROL)     ; the status: bit 7 is the end of frame, cleared by
                rla                     ; the read
                jr nc, frame
                inc b
                ld a, b
                and 0x0F
                out (VDP_CONTROL), a    ; register 7: the backdrop in the low four bits
                ld a, 0x87
                out (VDP_CONTROL), a
                jr frame
