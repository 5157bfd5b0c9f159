; Open boot ROM for the console, 8 KB at 0x0000-0x1FFF.
;
; Start-up: stack, sound chip silenced, display blanked, then the cartridge header at
; 0x8000 decides: 0xAA 0x55 shows our title screen for about 3 s and starts the
; cartridge, 0x55 0xAA starts it at once, anything else shows the no-cartridge screen
; for good. A cartridge starts through the word at 0x800A with SP = 0x6400, interrupts
; disabled, IM 1, the display blanked and the video interrupt off.
;
; Fixed addresses that cartridges rely on:
;   0x0008-0x0038  RST 08h-38h -> cartridge slots 0x800C, 0x800F, ... 0x801E
;   0x0066         NMI         -> cartridge slot 0x8021
;   0x0069         region byte (60 = NTSC)
;   0x006C         word: glyph of '0' in a contiguous ASCII font (0x20 at word - 0x80)
;   0x158B         font, glyphs of characters 0x1D-0x9A (0x3F0 bytes)
;   0x1F61-0x1FFF  jump table of OS entry points, 3 bytes each; unsupported ones report
;                  themselves on OS_STUB_PORT and return
;
; The title screen cannot count NMIs: the NMI vector belongs to the cartridge, and the
; video processor's frame flag here is not tied to the end of a frame. It waits a
; counted number of CPU cycles instead, one 1/60 s period of the 3.58 MHz clock each.

VDP_DATA:       equ 0xBE
VDP_CTRL:       equ 0xBF
SOUND:          equ 0xFF

STACK_TOP:      equ 0x6400

CART:           equ 0x8000
CART_START:     equ 0x800A
CART_TITLE:     equ 0x8024

; VRAM layout of the boot ROM's own screens (Graphics 1).
NAME_TABLE:     equ 0x1800
COLOR_TABLE:    equ 0x2000
PATTERN_TABLE:  equ 0x0000
SPRITE_ATTR:    equ 0x1B00
SPRITE_PATTERN: equ 0x3800
SCREEN_COLOR:   equ 0xF4            ; white on dark blue

TITLE_PERIODS:  equ 180             ; 3 s of 1/60 s periods
; One period is 59,666 cycles; the spin loop takes 26 cycles a turn plus 18 per period.
PERIOD_SPINS:   equ (59666 - 18) / 26

                org 0x0000
reset:
                di
                ld sp, STACK_TOP
                jp boot

                defs 0x0008 - $, 0xFF
                jp 0x800C
                defs 0x0010 - $, 0xFF
                jp 0x800F
                defs 0x0018 - $, 0xFF
                jp 0x8012
                defs 0x0020 - $, 0xFF
                jp 0x8015
                defs 0x0028 - $, 0xFF
                jp 0x8018
                defs 0x0030 - $, 0xFF
                jp 0x801B
                defs 0x0038 - $, 0xFF
                jp 0x801E

; Between the RST 38h and NMI vectors.
boot:
                im 1
                call sound_off
                ld bc, 0x0180           ; R1: 16 KB, display blanked, no video interrupt
                call write_register
                jp check_header

                defs 0x0066 - $, 0xFF
                jp 0x8021
                defs 0x0069 - $, 0xFF
region:         defb 60
                defb 0, 0
                defs 0x006C - $, 0xFF
font_pointer:   defw font_zero

check_header:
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

; Graphics 1 with the display blanked, VRAM cleared, the font loaded, one colour for
; every character and no sprites.
setup_screen:
                ld hl, screen_registers
                ld b, 0
setup_registers:
                ld c, (hl)
                call write_register
                inc hl
                inc b
                ld a, b
                cp 8
                jr nz, setup_registers
                ld hl, 0x0000
                ld de, 0x4000
                xor a
                call fill_vram
                ld hl, font_space
                ld de, PATTERN_TABLE + 0x20 * 8
                ld bc, 0x60 * 8
                call write_vram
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

screen_registers:
                defb 0x00                               ; R0: Graphics 1
                defb 0x80                               ; R1: blanked
                defb NAME_TABLE / 0x400                 ; R2
                defb COLOR_TABLE / 0x40                 ; R3
                defb PATTERN_TABLE / 0x800              ; R4
                defb SPRITE_ATTR / 0x80                 ; R5
                defb SPRITE_PATTERN / 0x800             ; R6
                defb SCREEN_COLOR & 0x0F                ; R7: backdrop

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

; ---------------------------------------------------------------------------------
; OS entry points. Every one keeps all registers; READ_REGISTER returns the status in A.

; Silences all four channels of the sound chip.
sound_off:
                push af
                ld a, 0x9F
                out (SOUND), a
                ld a, 0xBF
                out (SOUND), a
                ld a, 0xDF
                out (SOUND), a
                ld a, 0xFF
                out (SOUND), a
                pop af
                ret

; Video processor register B (0-7) := C.
write_register:
                push af
                ld a, c
                out (VDP_CTRL), a
                ld a, b
                and 0x07
                or 0x80
                out (VDP_CTRL), a
                pop af
                ret

; A := video processor status (clears the collision flag).
read_register:
                in a, (VDP_CTRL)
                ret

; DE bytes of VRAM from address HL := A. DE = 0 writes nothing.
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

; BC bytes from HL to VRAM address DE. BC = 0 writes nothing.
write_vram:
                push af
                push bc
                push hl
                ld a, e
                out (VDP_CTRL), a
                ld a, d
                and 0x3F
                or 0x40
                out (VDP_CTRL), a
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

; BC bytes from VRAM address DE to HL. BC = 0 reads nothing.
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

; ---------------------------------------------------------------------------------
; Font: 8 x 8 glyphs of characters 0x1D-0x9A, one byte a row, bit 7 leftmost.

                defs 0x158B - $, 0xFF
font_start:
                include 'font.asm'
font_end:
                defs (font_end - font_start == 0x3F0) ? 0 : -1
                defs (font_zero - font_space == 0x80) ? 0 : -1

; ---------------------------------------------------------------------------------
; Entries not provided: each reports its slot number k (entry address 0x1F61 + 3 k) on
; OS_STUB_PORT, which no device of the console decodes, and returns with every register
; and flag kept. A test tool can listen on the port; the console absorbs the write.

OS_STUB_PORT:   equ 0x0F

os_stub_00:     push af
                ld a, 0
                jp os_stub_report
os_stub_01:     push af
                ld a, 1
                jp os_stub_report
os_stub_02:     push af
                ld a, 2
                jp os_stub_report
os_stub_03:     push af
                ld a, 3
                jp os_stub_report
os_stub_04:     push af
                ld a, 4
                jp os_stub_report
os_stub_05:     push af
                ld a, 5
                jp os_stub_report
os_stub_06:     push af
                ld a, 6
                jp os_stub_report
os_stub_07:     push af
                ld a, 7
                jp os_stub_report
os_stub_08:     push af
                ld a, 8
                jp os_stub_report
os_stub_09:     push af
                ld a, 9
                jp os_stub_report
os_stub_10:     push af
                ld a, 10
                jp os_stub_report
os_stub_12:     push af
                ld a, 12
                jp os_stub_report
os_stub_13:     push af
                ld a, 13
                jp os_stub_report
os_stub_14:     push af
                ld a, 14
                jp os_stub_report
os_stub_15:     push af
                ld a, 15
                jp os_stub_report
os_stub_16:     push af
                ld a, 16
                jp os_stub_report
os_stub_17:     push af
                ld a, 17
                jp os_stub_report
os_stub_18:     push af
                ld a, 18
                jp os_stub_report
os_stub_19:     push af
                ld a, 19
                jp os_stub_report
os_stub_20:     push af
                ld a, 20
                jp os_stub_report
os_stub_21:     push af
                ld a, 21
                jp os_stub_report
os_stub_22:     push af
                ld a, 22
                jp os_stub_report
os_stub_23:     push af
                ld a, 23
                jp os_stub_report
os_stub_24:     push af
                ld a, 24
                jp os_stub_report
os_stub_25:     push af
                ld a, 25
                jp os_stub_report
os_stub_26:     push af
                ld a, 26
                jp os_stub_report
os_stub_27:     push af
                ld a, 27
                jp os_stub_report
os_stub_28:     push af
                ld a, 28
                jp os_stub_report
os_stub_29:     push af
                ld a, 29
                jp os_stub_report
os_stub_30:     push af
                ld a, 30
                jp os_stub_report
os_stub_31:     push af
                ld a, 31
                jp os_stub_report
os_stub_32:     push af
                ld a, 32
                jp os_stub_report
os_stub_33:     push af
                ld a, 33
                jp os_stub_report
os_stub_34:     push af
                ld a, 34
                jp os_stub_report
os_stub_35:     push af
                ld a, 35
                jp os_stub_report
os_stub_36:     push af
                ld a, 36
                jp os_stub_report
os_stub_37:     push af
                ld a, 37
                jp os_stub_report
os_stub_38:     push af
                ld a, 38
                jp os_stub_report
os_stub_44:     push af
                ld a, 44
                jp os_stub_report
os_stub_45:     push af
                ld a, 45
                jp os_stub_report
os_stub_46:     push af
                ld a, 46
                jp os_stub_report
os_stub_47:     push af
                ld a, 47
                jp os_stub_report
os_stub_48:     push af
                ld a, 48
                jp os_stub_report
os_stub_49:     push af
                ld a, 49
                jp os_stub_report
os_stub_50:     push af
                ld a, 50
                jp os_stub_report
os_stub_51:     push af
                ld a, 51
                jp os_stub_report
os_stub_52:     push af
                ld a, 52
                jp os_stub_report
os_stub_report:
                out (OS_STUB_PORT), a
                pop af
                ret

; ---------------------------------------------------------------------------------
; Jump table: 53 slots of 3 bytes from 0x1F61 to 0x1FFF.

                defs 0x1F61 - $, 0xFF
                jp os_stub_00          ; 0x1F61
                jp os_stub_01          ; 0x1F64
                jp os_stub_02          ; 0x1F67
                jp os_stub_03          ; 0x1F6A
                jp os_stub_04          ; 0x1F6D
                jp os_stub_05          ; 0x1F70
                jp os_stub_06          ; 0x1F73
                jp os_stub_07          ; 0x1F76
                jp os_stub_08          ; 0x1F79
                jp os_stub_09          ; 0x1F7C
                jp os_stub_10          ; 0x1F7F
                jp fill_vram               ; 0x1F82 FILL_VRAM
                jp os_stub_12          ; 0x1F85
                jp os_stub_13          ; 0x1F88
                jp os_stub_14          ; 0x1F8B
                jp os_stub_15          ; 0x1F8E
                jp os_stub_16          ; 0x1F91
                jp os_stub_17          ; 0x1F94
                jp os_stub_18          ; 0x1F97
                jp os_stub_19          ; 0x1F9A
                jp os_stub_20          ; 0x1F9D
                jp os_stub_21          ; 0x1FA0
                jp os_stub_22          ; 0x1FA3
                jp os_stub_23          ; 0x1FA6
                jp os_stub_24          ; 0x1FA9
                jp os_stub_25          ; 0x1FAC
                jp os_stub_26          ; 0x1FAF
                jp os_stub_27          ; 0x1FB2
                jp os_stub_28          ; 0x1FB5
                jp os_stub_29          ; 0x1FB8
                jp os_stub_30          ; 0x1FBB
                jp os_stub_31          ; 0x1FBE
                jp os_stub_32          ; 0x1FC1
                jp os_stub_33          ; 0x1FC4
                jp os_stub_34          ; 0x1FC7
                jp os_stub_35          ; 0x1FCA
                jp os_stub_36          ; 0x1FCD
                jp os_stub_37          ; 0x1FD0
                jp os_stub_38          ; 0x1FD3
                jp sound_off               ; 0x1FD6 TURN_OFF_SOUND
                jp write_register          ; 0x1FD9 WRITE_REGISTER
                jp read_register           ; 0x1FDC READ_REGISTER
                jp write_vram              ; 0x1FDF WRITE_VRAM
                jp read_vram               ; 0x1FE2 READ_VRAM
                jp os_stub_44          ; 0x1FE5
                jp os_stub_45          ; 0x1FE8
                jp os_stub_46          ; 0x1FEB
                jp os_stub_47          ; 0x1FEE
                jp os_stub_48          ; 0x1FF1
                jp os_stub_49          ; 0x1FF4
                jp os_stub_50          ; 0x1FF7
                jp os_stub_51          ; 0x1FFA
                jp os_stub_52          ; 0x1FFD
                defs 0x2000 - $, 0xFF
