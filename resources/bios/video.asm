; SPDX-License-Identifier: MIT
; Video group: registers, VRAM transfers, MODE_1, the table addresses and the font.
;
; Transfers set the VRAM address once and let the video processor's address counter
; run on, so a range past 0x3FFF wraps to 0x0000 as the chip does. A count of 0 moves
; nothing.

; VRAM layout MODE_1 sets up (Graphics 1).
PATTERN_TABLE:  equ 0x0000
NAME_TABLE:     equ 0x1800
SPRITE_ATTR:    equ 0x1B00
COLOR_TABLE:    equ 0x2000
SPRITE_PATTERN: equ 0x3800

; MODE_1
; In: nothing. Sets Graphics 1, 16 KB, display blanked, video interrupt off, the table
; addresses above; keeps the copies of registers 0 and 1 and the five table addresses
; (0x73F2-0x73FB). VRAM is left as it was.
mode_1:
                push af
                push bc
                push de
                push hl
                ld hl, mode_1_registers
                ld b, 0
mode_1_loop:
                ld c, (hl)
                call write_register
                inc hl
                inc b
                ld a, b
                cp 7
                jr nz, mode_1_loop
                ld de, VRAM_TABLES
                ld bc, 10
                ldir
                pop hl
                pop de
                pop bc
                pop af
                ret

mode_1_registers:
                defb 0x00                               ; R0: Graphics 1
                defb 0x80                               ; R1: 16 KB, blanked
                defb NAME_TABLE / 0x400                 ; R2
                defb COLOR_TABLE / 0x40                 ; R3
                defb PATTERN_TABLE / 0x800              ; R4
                defb SPRITE_ATTR / 0x80                 ; R5
                defb SPRITE_PATTERN / 0x800             ; R6
mode_1_tables:  ; in table order, right after the registers
                defw SPRITE_ATTR, SPRITE_PATTERN, NAME_TABLE, PATTERN_TABLE, COLOR_TABLE

; WRITE_REGISTER
; In: B = register (0-7), C = value. Registers 0 and 1 are also kept at 0x73C3/0x73C4,
; where programs read them back.
write_register:
                push af
                ld a, c
                out (VDP_CTRL), a
                ld a, b
                and 0x07
                or 0x80
                out (VDP_CTRL), a
                ld a, b
                or a
                jr z, write_register_0
                dec a
                jr nz, write_register_done
                ld a, c
                ld (VDP_R1_COPY), a
                jr write_register_done
write_register_0:
                ld a, c
                ld (VDP_R0_COPY), a
write_register_done:
                pop af
                ret

; READ_REGISTER
; Out: A = status byte (reading it clears the frame and collision flags).
read_register:
                in a, (VDP_CTRL)
                ret

; INIT_TABLE
; In: A = table (0 sprite attributes, 1 sprite patterns, 2 names, 3 patterns,
; 4 colours), HL = VRAM address. Stores HL at 0x73F2 + 2 A and points the table's
; register at it. In Graphics 2 (register 0 copy, bit 1) the pattern and colour tables
; sit at 0x0000 or 0x2000 whole, their registers get the address mask bits set.
init_table:
                push af
                push bc
                push de
                push hl
                ld e, a
                ld d, 0
                ex de, hl               ; DE = address, HL = table
                push hl
                add hl, hl
                ld bc, VRAM_TABLES
                add hl, bc
                ld (hl), e
                inc hl
                ld (hl), d
                pop hl
                ld b, h
                ld c, l
                add hl, hl
                add hl, bc              ; 3 bytes a row
                ld bc, init_table_rows
                add hl, bc
                ex de, hl               ; HL = address, DE = row
                ld a, (de)              ; shift
                ld b, a
init_table_shift:
                srl h
                rr l
                djnz init_table_shift
                inc de
                ld a, (VDP_R0_COPY)
                and 0x02
                ld a, (de)              ; Graphics 2 mask
                jr nz, init_table_mask
                xor a
init_table_mask:
                or l
                ld c, a
                inc de
                ld a, (de)
                ld b, a
                call write_register
                pop hl
                pop de
                pop bc
                pop af
                ret

; Per table: address shift, Graphics 2 mask, register.
init_table_rows:
                defb 7, 0x00, 5
                defb 11, 0x00, 6
                defb 10, 0x00, 2
                defb 11, 0x03, 4
                defb 6, 0x7F, 3

; Sets the VRAM address DE for writing. Changes A.
vram_write_at:
                ld a, e
                out (VDP_CTRL), a
                ld a, d
                and 0x3F
                or 0x40
                out (VDP_CTRL), a
                ret

; FILL_VRAM
; In: HL = VRAM address, DE = count, A = byte.
fill_vram:
                push af
                push bc
                push de
                ld c, a
                ld a, l
                out (VDP_CTRL), a
                ld a, h
                and 0x3F
                or 0x40
                out (VDP_CTRL), a
                ld a, d
                or e
                jr z, fill_done
                ld b, e                 ; E bytes first, then D runs of 256
                ld a, e
                or a
                jr z, fill_runs
                inc d
fill_runs:
                ld a, c
fill_loop:
                out (VDP_DATA), a
                djnz fill_loop
                dec d
                jr nz, fill_loop
fill_done:
                pop de
                pop bc
                pop af
                ret

; WRITE_VRAM
; In: HL = RAM source, DE = VRAM address, BC = count.
write_vram:
                push af
                push bc
                push hl
                call vram_write_at
write_loop:
                ld a, b
                or c
                jr z, write_done
                ld a, (hl)
                out (VDP_DATA), a
                inc hl
                dec bc
                jr write_loop
write_done:
                pop hl
                pop bc
                pop af
                ret

; READ_VRAM
; In: HL = RAM destination, DE = VRAM address, BC = count.
read_vram:
                push af
                push bc
                push hl
                ld a, e
                out (VDP_CTRL), a
                ld a, d
                and 0x3F
                out (VDP_CTRL), a
read_loop:
                ld a, b
                or c
                jr z, read_done
                in a, (VDP_DATA)
                ld (hl), a
                inc hl
                dec bc
                jr read_loop
read_done:
                pop hl
                pop bc
                pop af
                ret

; GET_VRAM
; In: A = table (as INIT_TABLE), DE = first item, HL = RAM buffer, IY = item count.
; Copies the items out of the table at its address in 0x73F2-0x73FB. Items are 4 bytes
; of sprite attributes, 8 of a pattern, 1 name, 8 bytes of colour in Graphics 2 and 1
; in Graphics 1.
get_vram:
                push bc
                push de
                call item_range
                call read_vram
                pop de
                pop bc
                ret

; PUT_VRAM
; In: as GET_VRAM; copies the items from RAM into the table. While 0x73C6 is nonzero
; and INIT_WRITER has set a queue, the write waits in the queue for WRITER instead (and
; happens at once when the queue is full).
put_vram:
                push af
                ld a, (DEFER_WRITES)
                or a
                jr z, put_vram_direct
                pop af
                call queue_write
                ret nc
                push af
put_vram_direct:
                pop af
put_vram_now:
                push bc
                push de
                call item_range
                call write_vram
                pop de
                pop bc
                ret

; A = table, DE = first item, IY = count -> DE = VRAM address, BC = bytes. Keeps A, HL.
item_range:
                push af
                push hl
                ld c, a
                ld b, 0
                ld hl, VRAM_TABLES
                add hl, bc
                add hl, bc
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a
                push hl                 ; table address
                ld hl, item_shifts
                add hl, bc
                ld b, (hl)              ; log2 of the item size
                ld a, c
                cp 4
                jr nz, item_size_known
                ld a, (VDP_R0_COPY)
                and 0x02
                jr nz, item_size_known
                ld b, 0                 ; Graphics 1 colours: 1 byte an item
item_size_known:
                push iy
                pop hl                  ; HL = count
                inc b
                jr item_shift_next
item_shift:
                add hl, hl
                ex de, hl
                add hl, hl
                ex de, hl
item_shift_next:
                djnz item_shift
                ld b, h
                ld c, l
                pop hl
                add hl, de
                ex de, hl
                pop hl
                pop af
                ret

item_shifts:    defb 2, 3, 0, 3, 3

; LOAD_ASCII
; In: nothing. Loads the font's glyphs of 0x1D-0x7F into their places in the pattern
; table (0x73F8); in Graphics 2 into each of its three thirds.
load_ascii:
                push af
                push bc
                push de
                push hl
                ld a, (VDP_R0_COPY)
                and 0x02
                ld a, 1
                jr z, load_ascii_thirds
                ld a, 3
load_ascii_thirds:
                ld hl, (VRAM_TABLES + 6)
                ld de, 0x1D * 8
                add hl, de
                ex de, hl
load_ascii_loop:
                ld hl, font_start
                ld bc, (0x80 - 0x1D) * 8
                call write_vram
                ld hl, 0x800
                add hl, de
                ex de, hl
                dec a
                jr nz, load_ascii_loop
                pop hl
                pop de
                pop bc
                pop af
                ret
