; SPDX-License-Identifier: MIT
; Controller group: the raw scan, the spinners, DECODER and the debounced POLLER.
;
; A controller port reads active low: joystick segment bits 0-3 up, right, down, left
; and bit 6 the left fire button; keypad segment bits 0-3 the key's code (0x0F none)
; and bit 6 the right fire button. Bit 4 drops when the spinner moves, bit 5 gives its
; direction. Writing to 0xC0 selects the joystick segment, to 0x80 the keypad segment.

; CONTROLLER_SCAN
; In: nothing. Reads both segments of both controllers and stores each reading
; complemented, so 1 = pressed, bits 0-3 and 6 only: 0x73EE/0x73EF joysticks of
; controllers 1/2, 0x73F0/0x73F1 keypads (low nibble the complement of the key code).
controller_scan:
                push af
                out (JOYSTICK_MODE), a
                in a, (CONTROLLER_1)
                cpl
                and 0x4F
                ld (JOYSTICKS), a
                in a, (CONTROLLER_2)
                cpl
                and 0x4F
                ld (JOYSTICKS + 1), a
                out (KEYPAD_MODE), a
                in a, (CONTROLLER_1)
                cpl
                and 0x4F
                ld (KEYPADS), a
                in a, (CONTROLLER_2)
                cpl
                and 0x4F
                ld (KEYPADS + 1), a
                pop af
                ret

; UPDATE_SPINNER
; In: nothing; called from the RST 38h handler, which saves only AF and HL, so it
; changes nothing else. Counts each controller's spinner step into 0x73EB/0x73EC: +1 or
; -1 by the direction bit.
update_spinner:
                ld hl, SPINNERS
                in a, (CONTROLLER_1)
                call spinner_step
                inc hl
                in a, (CONTROLLER_2)
spinner_step:
                bit 4, a
                ret nz                  ; no step on this controller
                bit 5, a
                jr z, spinner_back
                inc (hl)
                ret
spinner_back:
                dec (hl)
                ret

; DECODER
; In: H = controller (0 or 1), L = segment (0 joystick, 1 keypad).
; Out: H = fire button of that segment (0x40 pressed, 0 not), L = directions (bits 0-3,
; 1 = pressed) or the key number (0-9, 10 '*', 11 '#', 0x0F none), E = the
; controller's spinner count, which is then cleared. Changes AF.
decoder:
                push bc
                ld a, h
                and 1
                ld c, CONTROLLER_1
                jr z, decoder_port
                ld c, CONTROLLER_2
decoder_port:
                push hl
                ld hl, SPINNERS
                add a, l
                ld l, a
                ld e, (hl)
                ld (hl), 0
                pop hl
                ld a, l
                or a
                jr nz, decoder_keypad
                out (JOYSTICK_MODE), a
                in a, (c)
                cpl
                ld l, a
                and 0x40
                ld h, a
                ld a, l
                and 0x0F
                ld l, a
                pop bc
                ret
decoder_keypad:
                out (KEYPAD_MODE), a
                in a, (c)
                cpl
                ld l, a
                and 0x40
                ld h, a
                ld a, l
                cpl
                and 0x0F                ; the key code
                push bc
                ld c, a
                ld b, 0
                push hl
                ld hl, key_numbers
                add hl, bc
                ld a, (hl)
                pop hl
                pop bc
                ld l, a
                pop bc
                ret

; Key code (as the keypad drives bits 0-3) -> key number.
key_numbers:    defb 0x0F, 8, 4, 5, 0x0F, 7, 11, 2, 0x0F, 10, 0, 9, 3, 1, 6, 0x0F

; POLLER
; In: nothing. Reads both controllers and keeps the readings that held still since the
; previous call (the debounce) in the controller map at the word of 0x8008:
;   map + 0, + 1    enable bytes of controllers 1 and 2: bit 7 scan the controller;
;                   bit 0 left fire, 1 joystick, 2 spinner, 3 right fire, 4 keypad
;   map + 2 .. + 6  controller 1: left fire, directions, spinner count, right fire, key
;   map + 7 .. + 11 controller 2, the same
; Fire bytes are 1 when pressed, 0 not; directions as DECODER's; the key number as
; DECODER's. The spinner count is moved into the map (and cleared) each call.
; Changes AF.
poller:
                push bc
                push de
                push hl
                push ix
                call controller_scan
                ld hl, (CART_CONTROL_MAP)
                ld a, h
                or l
                jr z, poller_done       ; no map
                push hl
                pop ix
                ld b, (hl)
                inc ix
                inc ix                  ; controller 1's bytes
                ld c, 0
                call poll_controller
                inc hl
                ld b, (hl)
                ld de, 5
                add ix, de
                inc c
                call poll_controller
poller_done:
                pop ix
                pop hl
                pop de
                pop bc
                ret

; Controller C (0 or 1) with enable byte B into its 5 map bytes at IX. Keeps HL, IX.
poll_controller:
                push hl
                ld hl, JOYSTICKS
                ld d, 0
                ld e, c
                add hl, de
                ld d, (hl)              ; D = joystick reading
                inc hl
                inc hl
                ld e, (hl)              ; E = keypad reading
                ld hl, DEBOUNCE
                ld a, l
                add a, c
                ld l, a
                bit 7, b
                jr z, poll_remember
                ld a, (hl)
                cp d
                jr nz, poll_keypad      ; joystick still moving
                bit 0, b
                jr z, poll_directions
                ld a, d
                call fire_flag
                ld (ix+0), a
poll_directions:
                bit 1, b
                jr z, poll_keypad
                ld a, d
                and 0x0F
                ld (ix+1), a
poll_keypad:
                inc hl
                inc hl
                ld a, (hl)
                dec hl
                dec hl
                cp e
                jr nz, poll_spinner
                bit 3, b
                jr z, poll_key
                ld a, e
                call fire_flag
                ld (ix+3), a
poll_key:
                bit 4, b
                jr z, poll_spinner
                push hl
                push de
                ld a, e
                cpl
                and 0x0F
                ld e, a
                ld d, 0
                ld hl, key_numbers
                add hl, de
                ld a, (hl)
                ld (ix+4), a
                pop de
                pop hl
poll_spinner:
                bit 2, b
                jr z, poll_remember
                push hl
                ld hl, SPINNERS
                ld a, l
                add a, c
                ld l, a
                ld a, (hl)
                ld (hl), 0
                ld (ix+2), a
                pop hl
poll_remember:
                ld (hl), d
                inc hl
                inc hl
                ld (hl), e
                pop hl
                ret

; A = reading -> A = 1 when its fire bit (6) is set, else 0.
fire_flag:
                and 0x40
                ret z
                ld a, 1
                ret
