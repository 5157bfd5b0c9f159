; SPDX-License-Identifier: MIT
; A cartridge for measuring input latency: at each end of frame it reads controller 1's
; joystick and sets the border (the display is blanked: the whole picture is the backdrop)
; white while a direction or the fire button is held, black otherwise, so the frame after
; the one in which it read a key is the first drawn with the new border. It starts at once,
; its interrupt off (cartridge_start.inc).

VDP_CONTROL:    equ 0xBF
JOY_MODE:       equ 0xC0
CONTROLLER_1:   equ 0xFC
BLACK:          equ 0x01
WHITE:          equ 0x0F

                include "cartridge_start.inc"
                ld a, 0x80              ; register 1: 16 KB, display blanked, no interrupt
                out (VDP_CONTROL), a
                ld a, 0x81
                out (VDP_CONTROL), a
                out (JOY_MODE), a       ; the joystick and the left fire button from now on
frame:          in a, (VDP_CONTROL)     ; bit 7: the end of frame, cleared by the read
                rla
                jr nc, frame
                in a, (CONTROLLER_1)    ; active low: bits 0-3 the directions, 6 fire
                and 0x4F
                cp 0x4F
                ld a, BLACK
                jr z, border
                ld a, WHITE
border:         out (VDP_CONTROL), a    ; register 7: the backdrop in the low four bits
                ld a, 0x87
                out (VDP_CONTROL), a
                jr frame
