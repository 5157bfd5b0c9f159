; SPDX-License-Identifier: MIT
; Sprite group: the sprite order table and the sprite name table's copy in VRAM.
;
; The cartridge header names both tables in RAM: the word at 0x8002 the sprite name
; table (4 bytes a sprite, as the video processor's sprite attributes), the word at
; 0x8004 the order table (a sprite number a byte). A program that changes the order
; between frames, e.g. turning it by one each frame, makes crowded rows flicker
; instead of dropping the same sprites every frame.

; INIT_SPR_ORDER
; In: A = sprite count. The order table becomes 0, 1, ... A - 1.
init_spr_order:
                push af
                push bc
                push hl
                ld (SPRITE_COUNT), a
                ld hl, (CART_SPRITE_ORDER)
                ld b, a
                or a
                jr z, init_spr_order_done
                xor a
init_spr_order_loop:
                ld (hl), a
                inc hl
                inc a
                djnz init_spr_order_loop
init_spr_order_done:
                pop hl
                pop bc
                pop af
                ret

; WR_SPR_NM_TBL
; In: A = sprite count. Writes A sprites to the sprite attribute table (0x73F2): its
; entry i is the name table's sprite order[i].
wr_spr_nm_tbl:
                push af
                push bc
                push de
                push hl
                or a
                jr z, wr_spr_done
                ld b, a
                ld de, (VRAM_TABLES)
                call vram_write_at
                ld hl, (CART_SPRITE_ORDER)
wr_spr_sprite:
                ld a, (hl)
                inc hl
                push hl
                ld l, a
                ld h, 0
                add hl, hl
                add hl, hl
                ld de, (CART_SPRITE_NAMES)
                add hl, de
                ld c, 4
wr_spr_byte:
                ld a, (hl)
                out (VDP_DATA), a
                inc hl
                dec c
                jr nz, wr_spr_byte
                pop hl
                djnz wr_spr_sprite
wr_spr_done:
                pop hl
                pop de
                pop bc
                pop af
                ret
