; SPDX-License-Identifier: MIT
; Start-up, the title screen and the no-cartridge screen.
;
; The title screen cannot count NMIs: the NMI vector belongs to the cartridge, and the
; video processor's frame flag here is not tied to the end of a frame. It waits a
; counted number of CPU cycles instead, one 1/60 s period of the 3.58 MHz clock each.

SCREEN_COLOR:   equ 0xF4            ; white on dark blue
TITLE_PERIODS:  equ 180             ; 3 s of 1/60 s periods
; One period is 59,666 cycles; the spin loop takes 26 cycles a turn plus 18 per period.
PERIOD_SPINS:   equ (59666 - 18) / 26
RAND_START:     equ 0x0033          ; any nonzero seed

boot:
                im 1
                ld hl, OS_RAM_START
                ld de, OS_RAM_START + 1
                ld bc, 0x73FF - OS_RAM_START
                ld (hl), 0
                ldir
                ld hl, SOUND_TABLE
                ld de, SOUND_TABLE + 1
                ld bc, NOISE_SAVED - SOUND_TABLE
                ld (hl), 0
                ldir
                ld hl, RAND_START
                ld (RAND_SEED), hl
                call sound_off
                ld bc, 0x0180           ; R1: 16 KB, display blanked, no video interrupt
                call write_register

                ld hl, (CART)
                ld de, 0x55AA           ; bytes 0xAA 0x55: title screen first
                or a
                sbc hl, de
                jr z, title_screen
                ld hl, (CART)
                ld de, 0xAA55           ; bytes 0x55 0xAA: start at once
                or a
                sbc hl, de
                jr z, start_cartridge
                jp no_cartridge

start_cartridge:
                ld bc, 0x0180
                call write_register
                ld sp, STACK_TOP
                ld hl, (CART_START)
                jp (hl)

title_screen:
                call setup_screen
                ld hl, NAME_TABLE + 2 * 32
                ld de, text_banner
                call print_centred
                call print_cart_title
                ld hl, NAME_TABLE + 20 * 32
                ld de, text_starting
                call print_centred
                call display_on
                ld b, TITLE_PERIODS
                call wait_periods
                jr start_cartridge

no_cartridge:
                call setup_screen
                ld hl, NAME_TABLE + 2 * 32
                ld de, text_banner
                call print_centred
                ld hl, NAME_TABLE + 10 * 32
                ld de, text_no_cart
                call print_centred
                ld hl, NAME_TABLE + 13 * 32
                ld de, text_open_cart
                call print_centred
                call display_on
no_cartridge_idle:
                halt
                jr no_cartridge_idle

; MODE_1's Graphics 1 with the display blanked, VRAM cleared, the font loaded, one
; colour for every character and no sprites.
setup_screen:
                call mode_1
                ld bc, 0x0700 + (SCREEN_COLOR & 0x0F)   ; R7: backdrop
                call write_register
                ld hl, 0x0000
                ld de, 0x4000
                xor a
                call fill_vram
                call load_ascii
                ld hl, COLOR_TABLE
                ld de, 32
                ld a, SCREEN_COLOR
                call fill_vram
                ld hl, SPRITE_ATTR
                ld de, 1
                ld a, 0xD0              ; end of the sprite list
                jp fill_vram

display_on:
                ld bc, 0x01C0           ; R1: 16 KB, display on, no video interrupt
                jp write_register

; Waits B periods of 1/60 s by counting cycles.
wait_periods:
                ld de, PERIOD_SPINS
wait_spin:
                dec de
                ld a, d
                or e
                jr nz, wait_spin
                djnz wait_periods
                ret

; Zero-terminated string at DE, centred on the name-table row that starts at HL.
print_centred:
                push de
                ld b, 0
measure:
                ld a, (de)
                or a
                jr z, measured
                inc de
                inc b
                jr measure
measured:
                pop de
                ex de, hl               ; HL = text, DE = row
; B characters from HL, centred on the row at DE (B at most 32).
print_row:
                ld a, 32
                sub b
                srl a
                add a, e
                ld e, a
                ld a, d
                adc a, 0
                ld d, a
                ld c, b
                ld b, 0
                jp write_vram

; The cartridge's title string, "LINE/LINE/YEAR" at 0x8024, on rows 8, 10 and 12. Only
; printable characters count; a line ends at '/' or after 32 characters, the year after
; 4; a character that is not printable ends the whole title.
print_cart_title:
                ld hl, CART_TITLE
                ld de, NAME_TABLE + 8 * 32
                ld c, 32
                call print_title_field
                ret nz
                ld de, NAME_TABLE + 10 * 32
                ld c, 32
                call print_title_field
                ret nz
                ld de, NAME_TABLE + 12 * 32
                ld c, 4
; Field at HL of at most C characters onto the row at DE. Returns Z with HL past the
; '/' when another field follows, NZ otherwise.
print_title_field:
                push hl
                ld b, 0
field_measure:
                ld a, b
                cp c
                jr z, field_measured
                ld a, (hl)
                cp '/'
                jr z, field_measured
                cp 0x20
                jr c, field_measured
                cp 0x7F
                jr nc, field_measured
                inc hl
                inc b
                jr field_measure
field_measured:
                ex (sp), hl             ; HL = field start, end on the stack
                ld a, b
                or a
                call nz, print_row
                pop hl
                ld a, (hl)
                cp '/'
                ret nz
                inc hl
                ret

text_banner:    defm "ZANTOR OPEN BOOT ROM", 0
text_starting:  defm "STARTING CARTRIDGE", 0
text_no_cart:   defm "NO CARTRIDGE PRESENT", 0
text_open_cart: defm "OPEN A CARTRIDGE ROM IMAGE", 0
