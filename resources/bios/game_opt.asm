; SPDX-License-Identifier: MIT
; GAME_OPT
; In: nothing. Loads the font (LOAD_ASCII), clears the name table (0x73F6) to spaces
; and lists the game choices of the keypad: keys 1-4 one player at skill 1-4, keys 5-8
; two players at skill 1-4. The program sets the mode and colours and reads the key.
; Changes AF, BC, DE, HL.
game_opt:
                call load_ascii
                ld hl, (VRAM_TABLES + 4)
                ld de, 24 * 32
                ld a, ' '
                call fill_vram
                ld de, 2 * 32 + 3
                call game_opt_at
                ld hl, text_choose
                call out_string
                ld b, 1
game_opt_line:
                ld a, b
                add a, a
                add a, 4
                ld d, a                 ; rows 6, 8, ... 20
                ld e, 4
                call name_offset
                call game_opt_at
                ld a, b
                add a, '0'
                out (VDP_DATA), a
                ld hl, text_one
                ld a, b
                cp 5
                jr c, game_opt_players
                ld hl, text_two
game_opt_players:
                call out_string
                ld hl, text_skill
                call out_string
                ld a, b
                dec a
                and 0x03
                add a, '1'
                out (VDP_DATA), a
                inc b
                ld a, b
                cp 9
                jr nz, game_opt_line
                ret

; Sets the VRAM address to offset DE of the name table. Changes AF, HL.
game_opt_at:
                ld hl, (VRAM_TABLES + 4)
                add hl, de
                ex de, hl
                call vram_write_at
                ex de, hl
                ret

; Zero-terminated string at HL to the VRAM address set. Changes AF, HL.
out_string:
                ld a, (hl)
                or a
                ret z
                out (VDP_DATA), a
                inc hl
                jr out_string

text_choose:    defm "CHOOSE A GAME ON THE KEYPAD", 0
text_one:       defm "  ONE PLAYER ", 0
text_two:       defm "  TWO PLAYERS", 0
text_skill:     defm "  SKILL ", 0
