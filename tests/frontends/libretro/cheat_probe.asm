; SPDX-License-Identifier: MIT
; What a RAM cheat does, in RAM a test reads: whenever 0x7000 holds anything but 0 the
; program copies it to 0x7002, counts the copy in 0x7003 and clears 0x7000 again. A cheat
; on 0x7000 applied before every frame is thus seen once a frame. It starts at once, its
; interrupt off (cartridge_start.inc).

SEEN:           equ 0x7000
COPY:           equ 0x7002
COUNT:          equ 0x7003

                include "cartridge_start.inc"
                xor a
                ld (SEEN), a
                ld (COPY), a
                ld (COUNT), a
wait:           ld a, (SEEN)
                or a
                jr z, wait
                ld (COPY), a
                ld hl, COUNT
                inc (hl)
                xor a
                ld (SEEN), a
                jr wait
