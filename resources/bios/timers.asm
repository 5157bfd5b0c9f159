; SPDX-License-Identifier: MIT
; Timer group: signals that fire after a number of TIME_MGR calls (one per NMI).
;
; The program gives INIT_TIMER a timer table, 3 bytes a signal, and a data block, 4
; bytes for each repeating signal it will ask for. A table entry holds a flags byte
; and a word: the frames left, or for an entry with a data record the record's
; address; a record holds the frames left and the frames to start again from. The
; signal number is the entry's index; a freed entry is used again by the next request,
; and keeps its record for it.

TIMER_USED:     equ 0x01
TIMER_REPEAT:   equ 0x02
TIMER_FIRED:    equ 0x04
TIMER_RECORD:   equ 0x08
TIMER_LAST:     equ 0x80                ; the last entry in use of the table

; INIT_TIMER
; In: HL = timer table, DE = timer data block. Frees every signal.
init_timer:
                ld (TIMER_TABLE), hl
                ld (TIMER_DATA), de
                ld (hl), TIMER_LAST
                ret

; REQUEST_SIGNAL
; In: HL = frames (0 counts as 1), A = 0 one-shot, 1 repeating.
; Out: A = signal number. Changes F.
request_signal:
                push bc
                push de
                push hl
                ex de, hl               ; DE = frames
                ld c, a
                ld a, d
                or e
                jr nz, request_frames
                inc e
request_frames:
                ld b, 0                 ; signal number
                ld hl, (TIMER_TABLE)
request_find:
                bit 0, (hl)
                jr z, request_take
                bit 7, (hl)
                jr nz, request_append
                inc hl
                inc hl
                inc hl
                inc b
                jr request_find
request_append:
                res 7, (hl)
                inc hl
                inc hl
                inc hl
                inc b
                ld (hl), TIMER_LAST
request_take:
                ld a, (hl)
                and TIMER_LAST | TIMER_RECORD
                or TIMER_USED
                inc c
                dec c
                jr z, request_flags
                or TIMER_REPEAT
                bit 3, a
                jr nz, request_flags
                or TIMER_RECORD         ; a repeating signal's first record
                push de
                ld de, (TIMER_DATA)
                inc hl
                ld (hl), e
                inc hl
                ld (hl), d
                dec hl
                dec hl
                push hl
                ld hl, 4
                add hl, de
                ld (TIMER_DATA), hl
                pop hl
                pop de
request_flags:
                ld (hl), a
                inc hl
                bit 3, a
                jr z, request_count
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a                 ; HL = record
                ld (hl), e
                inc hl
                ld (hl), d
                inc hl
request_count:
                ld (hl), e              ; the entry's counter, or the record's restart
                inc hl
                ld (hl), d
                ld a, b
                pop hl
                pop de
                pop bc
                ret

; TIME_MGR
; In: nothing. Counts every signal in use down by one frame; one that reaches 0 fires.
; A repeating signal starts counting again at once; a fired one-shot stops.
time_mgr:
                push af
                push bc
                push de
                push hl
                ld hl, (TIMER_TABLE)
                ld a, h
                or l
                jr z, time_done
time_entry:
                ld b, (hl)              ; flags
                bit 0, b
                jr z, time_next
                ld a, b
                and TIMER_REPEAT | TIMER_FIRED
                cp TIMER_FIRED
                jr z, time_next         ; fired one-shot: waits for TEST_SIGNAL
                push hl
                inc hl
                bit 3, b
                jr z, time_count
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a
time_count:
                ld e, (hl)
                inc hl
                ld d, (hl)
                dec de
                ld a, d
                or e
                jr nz, time_store
                bit 1, b
                jr z, time_fire
                inc hl
                ld e, (hl)
                inc hl
                ld d, (hl)
                dec hl
                dec hl
time_fire:
                ex (sp), hl
                set 2, (hl)
                ex (sp), hl
time_store:
                ld (hl), d
                dec hl
                ld (hl), e
                pop hl
time_next:
                bit 7, b
                jr nz, time_done
                inc hl
                inc hl
                inc hl
                jr time_entry
time_done:
                pop hl
                pop de
                pop bc
                pop af
                ret

; A = signal number -> HL = its entry; carry when there is no such signal.
find_signal:
                push bc
                ld b, a
                ld hl, (TIMER_TABLE)
                ld a, h
                or l
                ld a, b
                jr z, find_none
                inc b
                jr find_step
find_loop:
                bit 7, (hl)
                jr nz, find_none
                inc hl
                inc hl
                inc hl
find_step:
                djnz find_loop
                or a
                pop bc
                ret
find_none:
                scf
                pop bc
                ret

; TEST_SIGNAL
; In: A = signal number. Out: A = 1 (and NZ) when it has fired since the last test,
; else A = 0 (and Z); a fired one-shot is then freed. A freed signal tests 0.
test_signal:
                push hl
                call find_signal
                jr c, test_no
                bit 0, (hl)
                jr z, test_no
                bit 2, (hl)
                jr z, test_no
                res 2, (hl)
                bit 1, (hl)
                jr nz, test_yes
                res 0, (hl)
test_yes:
                ld a, 1
                or a
                pop hl
                ret
test_no:
                xor a
                pop hl
                ret

; FREE_SIGNAL
; In: A = signal number. The signal stops and its entry is free for the next request.
free_signal:
                push af
                push hl
                call find_signal
                jr c, free_done
                ld a, (hl)
                and TIMER_LAST | TIMER_RECORD
                ld (hl), a
free_done:
                pop hl
                pop af
                ret
