; SPDX-License-Identifier: MIT
; Demo cartridge: a title screen in Graphics 1, a ball moved by controller 1's joystick,
; the last keypad key shown on screen, a tone on the left fire button (the one read in
; joystick mode), noise on the right fire button (read in keypad mode), and "COLLISION"
; shown while the ball touches a stationary block.
; It calls only documented boot ROM services (WRITE_REGISTER, FILL_VRAM, WRITE_VRAM,
; TURN_OFF_SOUND, the font through the word at 0x006C), so it runs on either boot ROM.
;
; Header 0x55 0xAA: the boot ROM starts it at once.
;
; VRAM (Graphics 1):
;   0x0000  pattern table; the boot ROM font for characters 0x20-0x7F at 0x0100
;   0x1800  name table, 32 x 24
;   0x1B00  sprite attribute table: entry 0 ball, entry 1 block, entry 2 ends the list
;   0x2000  colour table, white on black
;   0x3800  sprite patterns: 0 ball, 1 block (8 x 8)
; Screen (name-table addresses):
;   row 1   0x1825  "ZANTOR DEMO CARTRIDGE"
;   row 20  0x1A82  "LAST KEY:" with the key at 0x1A8C: '-' until a key is pressed,
;                   then '0'-'9', '*' or '#'
;   row 22  0x1AC2  "COLLISION" while the collision flag is set, blanks otherwise
; Sprites: ball starts at X 48, Y 100 and moves one pixel per frame per direction held,
;   X 0-248, Y 0-183; the block stays at X 128, Y 100. The ball first touches the block
;   at X 121 moving right.
; Sound: left fire = channel 0 at period 254 (440 Hz), attenuation 0; right fire =
;   white noise (0xE4), attenuation 0; each is silenced (attenuation 15) on release.
; RAM: 0x6000 upward (variables below), stack below 0x6400.
;
; All work happens in the NMI handler, once per frame; the main loop only halts, so the
; handler never interrupts a half-written video processor address.

VDP_DATA:       equ 0xBE
VDP_CTRL:       equ 0xBF
SOUND:          equ 0xFF
PAD_MODE:       equ 0x80
JOY_MODE:       equ 0xC0
CONTROLLER_1:   equ 0xFC

FILL_VRAM:      equ 0x1F82
TURN_OFF_SOUND: equ 0x1FD6
WRITE_REGISTER: equ 0x1FD9
WRITE_VRAM:     equ 0x1FDF
FONT_POINTER:   equ 0x006C

NAME_TABLE:     equ 0x1800
SPRITE_ATTR:    equ 0x1B00
COLOR_TABLE:    equ 0x2000
SPRITE_PATTERN: equ 0x3800

KEY_CELL:       equ NAME_TABLE + 20 * 32 + 12
COLLISION_CELL: equ NAME_TABLE + 22 * 32 + 2

BALL_X0:        equ 48
BALL_Y0:        equ 100
BLOCK_X:        equ 128
BLOCK_Y:        equ 100
MAX_X:          equ 248
MAX_Y:          equ 183

COLLISION_FLAG: equ 0x20
FIRE_BIT:       equ 6

STACK_TOP:      equ 0x6400
ball_x:         equ 0x6000
ball_y:         equ 0x6001
last_key:       equ 0x6002
joy_bits:       equ 0x6003
pad_bits:       equ 0x6004
tone_on:        equ 0x6005
noise_on:       equ 0x6006
vdp_status:     equ 0x6007

                org 0x8000
                defb 0x55, 0xAA
                defw 0                  ; sprite name table pointer (unused)
                defw 0                  ; sprite order table pointer (unused)
                defw 0                  ; work buffer pointer (unused)
                defw 0                  ; controller map pointer (unused)
                defw start
                ret                     ; 0x800C RST 08h
                defb 0, 0
                ret                     ; 0x800F RST 10h
                defb 0, 0
                ret                     ; 0x8012 RST 18h
                defb 0, 0
                ret                     ; 0x8015 RST 20h
                defb 0, 0
                ret                     ; 0x8018 RST 28h
                defb 0, 0
                ret                     ; 0x801B RST 30h
                defb 0, 0
                reti                    ; 0x801E RST 38h / IM 1 interrupt
                defb 0
                jp nmi                  ; 0x8021 NMI
                defm "ZANTOR/DEMO CARTRIDGE/2026"

start:
                di
                ld sp, STACK_TOP
                im 1
                call TURN_OFF_SOUND
                ld hl, vdp_registers
                ld b, 0
set_registers:
                ld c, (hl)
                call WRITE_REGISTER
                inc hl
                inc b
                ld a, b
                cp 8
                jr nz, set_registers

                ld hl, 0x0000
                ld de, 0x4000
                xor a
                call FILL_VRAM
                ld hl, (FONT_POINTER)   ; the glyph of '0'; the font starts at 0x20
                ld de, -0x80
                add hl, de
                ld de, 0x20 * 8
                ld bc, 0x60 * 8
                call WRITE_VRAM
                ld hl, COLOR_TABLE
                ld de, 32
                ld a, 0xF1
                call FILL_VRAM
                ld hl, sprite_patterns
                ld de, SPRITE_PATTERN
                ld bc, 16
                call WRITE_VRAM
                ld hl, sprites_initial
                ld de, SPRITE_ATTR
                ld bc, 9
                call WRITE_VRAM

                ld hl, texts
print_texts:
                ld e, (hl)
                inc hl
                ld a, (hl)
                inc hl
                or a                    ; no text lives in page 0 of VRAM
                jr z, texts_done
                ld d, a
                ld a, e
                out (VDP_CTRL), a
                ld a, d
                or 0x40
                out (VDP_CTRL), a
print_chars:
                ld a, (hl)
                inc hl
                or a
                jr z, print_texts
                out (VDP_DATA), a
                jr print_chars
texts_done:

                ld a, BALL_X0
                ld (ball_x), a
                ld a, BALL_Y0
                ld (ball_y), a
                ld a, '-'
                ld (last_key), a
                xor a
                ld (tone_on), a
                ld (noise_on), a

                in a, (VDP_CTRL)        ; drop any collision flag left from before
                ld bc, 0x01E0           ; R1: display on, video interrupt on, 8 x 8 sprites
                call WRITE_REGISTER
idle:
                halt
                jr idle

vdp_registers:
                defb 0x00                       ; R0: Graphics 1
                defb 0x80                       ; R1: blanked while VRAM is set up
                defb NAME_TABLE / 0x400         ; R2
                defb COLOR_TABLE / 0x40         ; R3
                defb 0x00                       ; R4: patterns at 0x0000
                defb SPRITE_ATTR / 0x80         ; R5
                defb SPRITE_PATTERN / 0x800     ; R6
                defb 0x01                       ; R7: black backdrop

sprite_patterns:
                defb %00111100                  ; 0: ball
                defb %01111110
                defb %11111111
                defb %11111111
                defb %11111111
                defb %11111111
                defb %01111110
                defb %00111100
                defb %11111111                  ; 1: block
                defb %11111111
                defb %11111111
                defb %11111111
                defb %11111111
                defb %11111111
                defb %11111111
                defb %11111111

sprites_initial:
                defb BALL_Y0, BALL_X0, 0, 11    ; light yellow
                defb BLOCK_Y, BLOCK_X, 1, 8     ; red
                defb 0xD0

; Name-table address and zero-terminated text; address 0 ends the list.
texts:
                defw NAME_TABLE + 1 * 32 + 5
                defm "ZANTOR DEMO CARTRIDGE", 0
                defw NAME_TABLE + 4 * 32 + 2
                defm "JOYSTICK   MOVES THE BALL", 0
                defw NAME_TABLE + 5 * 32 + 2
                defm "KEYPAD     SHOWS THE KEY", 0
                defw NAME_TABLE + 6 * 32 + 2
                defm "LEFT FIRE  PLAYS A TONE", 0
                defw NAME_TABLE + 7 * 32 + 2
                defm "RIGHT FIRE PLAYS NOISE", 0
                defw NAME_TABLE + 9 * 32 + 2
                defm "TOUCH THE RED BLOCK", 0
                defw KEY_CELL - 10
                defm "LAST KEY: -", 0
                defw 0

nmi:
                push af
                push bc
                push de
                push hl
                in a, (VDP_CTRL)        ; also clears the collision flag for next frame
                ld (vdp_status), a
                call read_controller
                call move_ball
                call show_frame
                call update_sound
                pop hl
                pop de
                pop bc
                pop af
                retn

read_controller:
                out (JOY_MODE), a
                in a, (CONTROLLER_1)
                ld (joy_bits), a
                out (PAD_MODE), a
                in a, (CONTROLLER_1)
                ld (pad_bits), a
                and 0x0F
                ld e, a
                ld d, 0
                ld hl, key_chars
                add hl, de
                ld a, (hl)
                or a
                ret z
                ld (last_key), a
                ret

; Keypad code read from the port -> character; 0 = no key.
key_chars:
                defb 0, '8', '4', '5', 0, '7', '#', '2'
                defb 0, '*', '0', '9', '3', '1', '6', 0

; Joystick bits, active low: 0 up, 1 right, 2 down, 3 left.
move_ball:
                ld a, (joy_bits)
                ld c, a
                ld hl, ball_y
                bit 0, c
                jr nz, not_up
                ld a, (hl)
                or a
                jr z, not_up
                dec (hl)
not_up:
                bit 2, c
                jr nz, not_down
                ld a, (hl)
                cp MAX_Y
                jr nc, not_down
                inc (hl)
not_down:
                ld hl, ball_x
                bit 3, c
                jr nz, not_left
                ld a, (hl)
                or a
                jr z, not_left
                dec (hl)
not_left:
                bit 1, c
                ret nz
                ld a, (hl)
                cp MAX_X
                ret nc
                inc (hl)
                ret

show_frame:
                ld a, SPRITE_ATTR & 0xFF
                out (VDP_CTRL), a
                ld a, (SPRITE_ATTR >> 8) | 0x40
                out (VDP_CTRL), a
                ld a, (ball_y)
                out (VDP_DATA), a
                ld a, (ball_x)
                out (VDP_DATA), a

                ld a, KEY_CELL & 0xFF
                out (VDP_CTRL), a
                ld a, (KEY_CELL >> 8) | 0x40
                out (VDP_CTRL), a
                ld a, (last_key)
                out (VDP_DATA), a

                ld hl, text_collision
                ld a, (vdp_status)
                and COLLISION_FLAG
                jr nz, show_collision
                ld hl, text_no_collision
show_collision:
                ld de, COLLISION_CELL
                ld bc, 9
                jp WRITE_VRAM

text_collision:    defm "COLLISION"
text_no_collision: defm "         "

; Sound changes only when a fire button changes.
update_sound:
                ld a, (joy_bits)
                cpl
                and 1 << FIRE_BIT       ; nonzero = left fire held
                ld hl, tone_on
                cp (hl)
                jr z, tone_done
                ld (hl), a
                or a
                jr z, tone_off
                ld a, 0x8E              ; channel 0 period 254: low 4 bits, then high 6
                out (SOUND), a
                ld a, 0x0F
                out (SOUND), a
                ld a, 0x90
                out (SOUND), a
                jr tone_done
tone_off:
                ld a, 0x9F
                out (SOUND), a
tone_done:
                ld a, (pad_bits)
                cpl
                and 1 << FIRE_BIT       ; nonzero = right fire held
                ld hl, noise_on
                cp (hl)
                ret z
                ld (hl), a
                or a
                jr z, noise_off
                ld a, 0xE4              ; white noise, highest shift rate
                out (SOUND), a
                ld a, 0xF0
                out (SOUND), a
                ret
noise_off:
                ld a, 0xFF
                out (SOUND), a
                ret
