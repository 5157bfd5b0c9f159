; SPDX-License-Identifier: MIT
; Parameter-block (P) forms: the caller stores the parameters in the parameter area at
; 0x73BA, in the order the register form lists them (bytes as bytes, words low byte
; first), and calls the P entry, which loads them into the registers and goes on as
; the register form. GET_VRAMP and PUT_VRAMP take their item count as one byte at
; 0x73BF, the area's last. The registers the parameters load are changed.

init_table_p:                           ; A, HL
                ld a, (PARAM_AREA)
                ld hl, (PARAM_AREA + 1)
                jp init_table

get_vram_p:                             ; A, DE, HL, count byte
                call vram_params
                jp get_vram

put_vram_p:
                call vram_params
                jp put_vram

vram_params:
                ld a, (PARAM_AREA + 5)
                ld l, a
                ld h, 0
                push hl
                pop iy
                ld a, (PARAM_AREA)
                ld de, (PARAM_AREA + 1)
                ld hl, (PARAM_AREA + 3)
                ret

init_spr_order_p:                       ; A
                ld a, (PARAM_AREA)
                jp init_spr_order

wr_spr_nm_tbl_p:                        ; A
                ld a, (PARAM_AREA)
                jp wr_spr_nm_tbl

init_timer_p:                           ; HL, DE
                ld hl, (PARAM_AREA)
                ld de, (PARAM_AREA + 2)
                jp init_timer

free_signal_p:                          ; A
                ld a, (PARAM_AREA)
                jp free_signal

request_signal_p:                       ; HL, A
                ld hl, (PARAM_AREA)
                ld a, (PARAM_AREA + 2)
                jp request_signal

test_signal_p:                          ; A
                ld a, (PARAM_AREA)
                jp test_signal

write_register_p:                       ; B, C
                ld bc, (PARAM_AREA)
                ld a, c
                ld c, b
                ld b, a
                jp write_register

write_vram_p:                           ; HL, DE, BC
                call transfer_params
                jp write_vram

read_vram_p:
                call transfer_params
                jp read_vram

transfer_params:
                ld hl, (PARAM_AREA)
                ld de, (PARAM_AREA + 2)
                ld bc, (PARAM_AREA + 4)
                ret

init_writer_p:                          ; A, HL
                ld a, (PARAM_AREA)
                ld hl, (PARAM_AREA + 1)
                jp init_writer

sound_init_p:                           ; B, HL
                ld a, (PARAM_AREA)
                ld b, a
                ld hl, (PARAM_AREA + 1)
                jp sound_init

play_it_p:                              ; B
                ld a, (PARAM_AREA)
                ld b, a
                jp play_it
