; SPDX-License-Identifier: MIT
; Deferred-write group: PUT_VRAM's writes queued while 0x73C6 is nonzero, done by
; WRITER (typically from the NMI, when the video processor is between frames).
; A queue entry is 7 bytes: table, first item (word), RAM buffer (word), count (word).

; INIT_WRITER
; In: A = queue size in entries, HL = queue buffer (7 bytes an entry). Empties it.
init_writer:
                push af
                ld (QUEUE_BASE), hl
                ld (QUEUE_SIZE), a
                xor a
                ld (QUEUE_USED), a
                pop af
                ret

; PUT_VRAM's request (A, DE, HL, IY) into the queue: NC when queued, carry when the
; queue is full or there is none. Keeps every register.
queue_write:
                push af
                push bc
                push hl
                ld b, a
                ld a, (QUEUE_SIZE)
                ld c, a
                ld a, (QUEUE_USED)
                cp c
                jr nc, queue_full
                inc a
                ld (QUEUE_USED), a
                dec a
                push de
                ld l, a
                ld h, 0
                ld d, h
                ld e, l
                add hl, hl
                add hl, hl
                add hl, hl
                or a
                sbc hl, de              ; 7 bytes an entry
                ld de, (QUEUE_BASE)
                add hl, de
                pop de
                ld (hl), b
                inc hl
                ld (hl), e
                inc hl
                ld (hl), d
                inc hl
                pop bc                  ; the caller's HL
                push bc
                ld (hl), c
                inc hl
                ld (hl), b
                inc hl
                push iy
                pop bc
                ld (hl), c
                inc hl
                ld (hl), b
                pop hl
                pop bc
                pop af
                or a
                ret
queue_full:
                pop hl
                pop bc
                pop af
                scf
                ret

; WRITER
; In: nothing. Performs the queued writes in the order they were queued and empties
; the queue.
writer:
                push af
                push bc
                push de
                push hl
                push iy
                ld a, (QUEUE_USED)
                or a
                jr z, writer_done
                ld b, a
                ld hl, (QUEUE_BASE)
writer_entry:
                push bc
                ld a, (hl)
                inc hl
                ld e, (hl)
                inc hl
                ld d, (hl)
                inc hl
                ld c, (hl)
                inc hl
                ld b, (hl)
                inc hl
                push bc                 ; buffer
                ld c, (hl)
                inc hl
                ld b, (hl)
                inc hl
                push bc
                pop iy
                ex (sp), hl             ; HL = buffer, queue position on the stack
                call put_vram_now
                pop hl
                pop bc
                djnz writer_entry
                xor a
                ld (QUEUE_USED), a
writer_done:
                pop iy
                pop hl
                pop de
                pop bc
                pop af
                ret
