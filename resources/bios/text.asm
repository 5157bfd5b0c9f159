; SPDX-License-Identifier: MIT
; Name-table offset of a character cell, at the fixed address 0x08C0.
; In: D = row, E = column. Out: DE = row x 32 + column. Keeps HL and BC; changes F.
name_offset:
                push hl
                ld l, d
                ld h, 0
                add hl, hl
                add hl, hl
                add hl, hl
                add hl, hl
                add hl, hl
                ld d, 0
                add hl, de
                ex de, hl
                pop hl
                ret
