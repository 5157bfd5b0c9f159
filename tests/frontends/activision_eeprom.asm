; SPDX-License-Identifier: MIT
; A cartridge on the Activision board, 64 KB with its header at the start, that keeps a
; count of its starts in its EEPROM (a 24C256, the board's default).
;
; It selects banks 1, 2 and 3 and then 0 by writes to 0xFF90, 0xFFA0, 0xFFB0 and 0xFF80 and
; copies each one's signature at 0xC000 (bank k: k, 0xA5, 255 - k; bank 0 is the image's
; first 16 KB, which start with the header) to 0x7000-0x700A, and sets 0x7020 to 1 when all
; of them are right. Then, over the EEPROM's two lines, it reads the count at EEPROM address
; 0x0100 (an erased 0xFF counts as 0), writes the count plus one there, followed by 0x5A,
; in one page write, waits for the write to be acknowledged, and reads both bytes back:
; the new count at 0x7021, what was read back at 0x7010-0x7011, and 0x7022 set to 1 when it
; is what was written. The picture is the backdrop alone, the display blanked: colour
; 2 + the count (up to 7, then it wraps within 2-9) when banks and EEPROM are right, 6 (dark
; red) when not. It starts at once, its interrupt off (cartridge_start.inc).

VDP_CONTROL:    equ 0xBF
SELECT_BANK_0:  equ 0xFF80
SELECT_BANK_1:  equ 0xFF90
SELECT_BANK_2:  equ 0xFFA0
SELECT_BANK_3:  equ 0xFFB0
SDA_IN:         equ 0xFF80
SCL_LOW:        equ 0xFFC0
SCL_HIGH:       equ 0xFFD0
SDA_LOW:        equ 0xFFE0
SDA_HIGH:       equ 0xFFF0
SIGNATURES:     equ 0x7000
READ_BACK:      equ 0x7010
BANKS_OK:       equ 0x7020
COUNT:          equ 0x7021
EEPROM_OK:      equ 0x7022

                include "cartridge_start.inc"
                ld de, SIGNATURES
                ld (SELECT_BANK_1), a
                call copy_signature
                ld (SELECT_BANK_2), a
                call copy_signature
                ld (SELECT_BANK_3), a
                call copy_signature
                ld (SELECT_BANK_0), a
                ld hl, 0xC000
                ld bc, 2
                ldir
                ld hl, SIGNATURES
                ld de, signatures
                ld b, 11
                ld c, 0
check_banks:    ld a, (de)
                cp (hl)
                jr nz, banks_checked
                inc hl
                inc de
                djnz check_banks
                inc c
banks_checked:  ld a, c
                ld (BANKS_OK), a

                ; The count: a random read of address 0x0100.
                call set_address
                call i2c_start
                ld c, 0xA1
                call i2c_send
                ld d, 1                 ; one byte, not acknowledged
                call i2c_receive
                call i2c_stop
                ld a, c
                cp 0xFF
                jr nz, counted
                xor a
counted:        inc a
                ld (COUNT), a

                ; The new count and 0x5A in one page write.
                call set_address
                ld a, (COUNT)
                ld c, a
                call i2c_send
                ld c, 0x5A
                call i2c_send
                call i2c_stop
                ; Acknowledge polling: the write is done once the EEPROM answers again.
poll:           call i2c_start
                ld c, 0xA0
                call i2c_send
                jr c, poll
                call i2c_stop

                ; Both bytes read back, sequentially.
                call set_address
                call i2c_start
                ld c, 0xA1
                call i2c_send
                ld d, 0
                call i2c_receive
                ld a, c
                ld (READ_BACK), a
                ld d, 1
                call i2c_receive
                ld a, c
                ld (READ_BACK + 1), a
                call i2c_stop
                ld c, 0
                ld a, (COUNT)
                ld hl, READ_BACK
                cp (hl)
                jr nz, eeprom_checked
                inc hl
                ld a, 0x5A
                cp (hl)
                jr nz, eeprom_checked
                inc c
eeprom_checked: ld a, c
                ld (EEPROM_OK), a

                ; The backdrop says how it went.
                ld a, (BANKS_OK)
                ld hl, EEPROM_OK
                and (hl)
                ld b, 6
                jr z, show
                ld a, (COUNT)
                dec a
                and 7
                add a, 3
                ld b, a
show:           ld a, 0x80              ; register 1: 16 KB, display blanked, no interrupt
                out (VDP_CONTROL), a
                ld a, 0x81
                out (VDP_CONTROL), a
                ld a, b
                out (VDP_CONTROL), a    ; register 7: the backdrop
                ld a, 0x87
                out (VDP_CONTROL), a
idle:           jr idle

; The three bytes at 0xC000 to DE on.
copy_signature: ld hl, 0xC000
                ld bc, 3
                ldir
                ret

; A start, the device address for a write and the word address 0x0100.
set_address:    call i2c_start
                ld c, 0xA0
                call i2c_send
                ld c, 0x01
                call i2c_send
                ld c, 0x00
                jp i2c_send

; SDA falling while SCL is high, then SCL low.
i2c_start:      ld (SDA_HIGH), a
                ld (SCL_HIGH), a
                ld (SDA_LOW), a
                ld (SCL_LOW), a
                ret

; SDA rising while SCL is high.
i2c_stop:       ld (SDA_LOW), a
                ld (SCL_HIGH), a
                ld (SDA_HIGH), a
                ret

; Sends C, most significant bit first; carry set when the EEPROM did not acknowledge.
i2c_send:       ld b, 8
send_bit:       sla c
                jr c, send_one
                ld (SDA_LOW), a
                jr send_clock
send_one:       ld (SDA_HIGH), a
send_clock:     ld (SCL_HIGH), a
                ld (SCL_LOW), a
                djnz send_bit
                ld (SDA_HIGH), a        ; the line is the EEPROM's for its acknowledge
                ld (SCL_HIGH), a
                ld a, (SDA_IN)
                ld (SCL_LOW), a
                rra                     ; bit 0: low is acknowledged
                ret

; A byte from the EEPROM into C, then acknowledged when D is 0, not when it is 1.
i2c_receive:    ld (SDA_HIGH), a
                ld b, 8
                ld c, 0
receive_bit:    ld (SCL_HIGH), a
                ld a, (SDA_IN)
                rra
                rl c
                ld (SCL_LOW), a
                djnz receive_bit
                ld a, d
                or a
                jr nz, not_acknowledged
                ld (SDA_LOW), a
                jr acknowledge
not_acknowledged: ld (SDA_HIGH), a
acknowledge:    ld (SCL_HIGH), a
                ld (SCL_LOW), a
                ld (SDA_HIGH), a
                ret

signatures:     db 1, 0xA5, 254, 2, 0xA5, 253, 3, 0xA5, 252, 0x55, 0xAA

                ds 0xC000 - $, 0xFF
; Banks 1-3, each at 0xC000 when selected.
                org 0xC000
                db 1, 0xA5, 254
                ds 0x4000 - 3, 0xE1
                org 0xC000
                db 2, 0xA5, 253
                ds 0x4000 - 3, 0xE2
                org 0xC000
                db 3, 0xA5, 252
                ds 0x4000 - 3, 0xE3
