; SPDX-License-Identifier: MIT
; Sound group: the song player behind SOUND_INIT, PLAY_IT, SOUND_MAN, PLAY_SONGS and
; TURN_OFF_SOUND.
;
; A program gives SOUND_INIT a table of {song data, area} word pairs (song 1 first) and
; the number of its sound areas: 10-byte blocks in a row from entry 1's area, where a
; song keeps its state while it plays. Each NMI the program calls PLAY_SONGS, which
; writes the channels' state to the sound chip, then SOUND_MAN, which moves every
; playing song on by a frame. Songs that share a channel share it by priority: the
; channel sounds the first area in the row whose note is on it.
;
; Song data, note by note; each note opens with a header byte:
;   bits 7-6 channel (0 noise, 1-3 tone 1-3); bit 5 rest: bits 4-0 its length in
;   frames, one byte in all; bit 4 end of the song; bit 3 with bit 4: start the song
;   over; bits 1-0 the kind: 0 fixed, 1 frequency sweep, 2 volume sweep, 3 both.
; Tone note:  period bits 7-0; attenuation (bits 7-4) and period bits 9-8 (bits 1-0);
;             length.
; Noise note: attenuation (bits 7-4) and noise control (bits 2-0); length.
; Then, for a frequency sweep, two bytes: frames per step (low nibble the first step's,
; high nibble the others', 0 = 16) and the period's change per step (signed; the period
; wraps in 10 bits; noise has no period and only counts the steps). For a frequency
; sweep the length byte is the number of steps, and the note ends with the last step.
; Then, for a volume sweep, two bytes: the attenuation's change per step (signed, high
; nibble) and the number of steps (low nibble), and frames per step as above. The
; volume sweep stops after its steps or at silence and never wraps; it does not end
; the note. A length of 0 counts as 256 frames.

AREA_SONG:      equ 0               ; song number, 0xFF idle
AREA_NOTE:      equ 1               ; word: header of the current note
AREA_PERIOD:    equ 3               ; period bits 7-0
AREA_LEVEL:     equ 4               ; attenuation bits 7-4; period 9-8 or noise control
AREA_LEFT:      equ 5               ; frames (frequency sweep: steps) left of the note
AREA_FCOUNT:    equ 6               ; frames to the next frequency step
AREA_VSTEPS:    equ 7               ; volume steps left
AREA_VCOUNT:    equ 8               ; frames to the next volume step
AREA_SIZE:      equ 10

IDLE:           equ 0xFF

; TURN_OFF_SOUND
; In: nothing. Silences all four channels; the songs' state stays as it is.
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

; SOUND_INIT
; In: B = number of sound areas, HL = song table. Turns the sound off, keeps the table
; at 0x7020, marks every area idle (byte 0 = 0xFF, the rest 0) and frees the channels.
sound_init:
                push af
                push bc
                push de
                push hl
                call sound_off
                ld (SOUND_TABLE), hl
                ld a, b
                ld (SOUND_AREAS), a
                xor a
                ld (SOUND_ON), a
                ld de, CHANNEL_OWNERS
                ld c, 8
sound_init_owners:
                ld (de), a
                inc de
                dec c
                jr nz, sound_init_owners
                dec a
                ld (de), a              ; NOISE_SAVED = 0xFF
                ld a, b
                or a
                jr z, sound_init_done
                inc hl
                inc hl
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a                 ; first area
sound_init_area:
                ld (hl), IDLE
                inc hl
                ld c, AREA_SIZE - 1
sound_init_clear:
                ld (hl), 0
                inc hl
                dec c
                jr nz, sound_init_clear
                djnz sound_init_area
sound_init_done:
                pop hl
                pop de
                pop bc
                pop af
                ret

; PLAY_IT
; In: B = song number (1 = the table's first entry). Starts the song in its area,
; replacing any other song there; a call for the song already playing leaves it
; playing on. Changes AF and IX.
play_it:
                push bc
                push de
                push hl
                ld a, b
                call song_entry
                ld e, (hl)
                inc hl
                ld d, (hl)              ; DE = song data
                inc hl
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a
                push hl
                pop ix                  ; IX = area
                ld a, (ix+AREA_SONG)
                cp b
                jr z, play_it_done
                ld (ix+AREA_SONG), b
                ex de, hl
                call load_note
                call update_owners
play_it_done:
                pop hl
                pop de
                pop bc
                ret

; SOUND_MAN
; In: nothing. Moves every playing song on by one frame: lengths, sweeps, next notes,
; then which area each channel sounds. Changes AF and IX.
sound_man:
                push bc
                push de
                push hl
                ld a, (SOUND_AREAS)
                or a
                jr z, sound_man_done
                ld b, a
                call first_area
sound_man_area:
                ld a, (ix+AREA_SONG)
                cp IDLE
                call nz, advance_song
                ld de, AREA_SIZE
                add ix, de
                djnz sound_man_area
                call update_owners
sound_man_done:
                pop hl
                pop de
                pop bc
                ret

; PLAY_SONGS
; In: nothing. Writes each channel's tone or noise and level from the area that sounds
; on it; a channel that has just lost its area is silenced once. Noise control is
; written only when it changes, as each write restarts the noise generator. Changes AF
; and IX.
play_songs:
                push bc
                push de
                push hl
                ld hl, CHANNEL_OWNERS + 2
                ld c, 0x80              ; tone 1's latch byte
                ld b, 0x02              ; its bit in SOUND_ON
play_songs_tone:
                call owner_at_hl
                jr z, play_songs_tone_off
                ld a, (ix+AREA_PERIOD)
                ld d, a
                and 0x0F
                or c
                out (SOUND), a
                ld a, (ix+AREA_LEVEL)
                and 0x03
                xor d
                and 0x0F
                xor d                   ; period bits 9-8 under bits 7-4
                rrca
                rrca
                rrca
                rrca
                and 0x3F
                out (SOUND), a
                call level_byte
                out (SOUND), a
                ld a, (SOUND_ON)
                or b
                jr play_songs_tone_next
play_songs_tone_off:
                call silence_channel
play_songs_tone_next:
                ld (SOUND_ON), a
                ld a, c
                add a, 0x20
                ld c, a
                sla b
                bit 4, b
                jr z, play_songs_tone
                ld hl, CHANNEL_OWNERS
                ld c, 0xE0
                ld b, 0x01
                call owner_at_hl
                jr z, play_songs_noise_off
                ld a, (ix+AREA_LEVEL)
                and 0x07
                ld hl, NOISE_SAVED
                cp (hl)
                jr z, play_songs_noise_level
                ld (hl), a
                or c
                out (SOUND), a
play_songs_noise_level:
                call level_byte
                out (SOUND), a
                ld a, (SOUND_ON)
                or b
                jr play_songs_noise_done
play_songs_noise_off:
                call silence_channel
play_songs_noise_done:
                ld (SOUND_ON), a
                pop hl
                pop de
                pop bc
                ret

; Owner word at HL -> IX, Z when the channel has no playing area; HL past the word.
owner_at_hl:
                ld a, (hl)
                inc hl
                ld d, (hl)
                inc hl
                ld e, a
                or d
                ret z
                push de
                pop ix
                ld a, (ix+AREA_SONG)
                cp IDLE                 ; stopped by the program since SOUND_MAN ran
                ret

; Latch byte C, area IX -> A = the attenuation byte.
level_byte:
                ld a, (ix+AREA_LEVEL)
                rrca
                rrca
                rrca
                rrca
                and 0x0F
                or c
                or 0x10
                ret

; Channel of latch byte C and SOUND_ON bit B: silence it when it sounds. -> A = the new
; SOUND_ON.
silence_channel:
                ld a, (SOUND_ON)
                and b
                jr z, silence_done
                ld a, c
                or 0x1F
                out (SOUND), a
                cp 0xFF
                jr nz, silence_done
                ld a, IDLE
                ld (NOISE_SAVED), a
silence_done:
                ld a, b
                cpl
                ld e, a
                ld a, (SOUND_ON)
                and e
                ret

; A = song number -> HL = its entry in the song table. Changes AF.
song_entry:
                push de
                dec a
                ld l, a
                ld h, 0
                add hl, hl
                add hl, hl
                ld de, (SOUND_TABLE)
                add hl, de
                pop de
                ret

; -> IX = the first sound area (entry 1's). Changes AF.
first_area:
                push hl
                ld hl, (SOUND_TABLE)
                inc hl
                inc hl
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a
                push hl
                pop ix
                pop hl
                ret

; Area IX: the note at HL becomes current; a rest or an end is dealt with here.
; Changes AF, C, DE, HL.
load_note:
                ld a, (hl)
                bit 5, a
                jr nz, load_rest
                bit 4, a
                jr nz, load_end
                ld (ix+AREA_NOTE), l
                ld (ix+AREA_NOTE+1), h
                ld c, a
                inc hl
                and 0xC0
                jr z, load_noise
                ld a, (hl)
                ld (ix+AREA_PERIOD), a
                inc hl
load_noise:
                ld a, (hl)
                ld (ix+AREA_LEVEL), a
                inc hl
                ld a, (hl)
                ld (ix+AREA_LEFT), a
                inc hl
                ld (ix+AREA_VSTEPS), 0
                bit 0, c
                jr z, load_volume
                ld a, (hl)
                call first_count
                ld (ix+AREA_FCOUNT), a
                inc hl
                inc hl
load_volume:
                bit 1, c
                ret z
                ld a, (hl)
                and 0x0F
                ld (ix+AREA_VSTEPS), a
                inc hl
                ld a, (hl)
                call first_count
                ld (ix+AREA_VCOUNT), a
                ret
load_rest:
                ld (ix+AREA_NOTE), l
                ld (ix+AREA_NOTE+1), h
                and 0x1F
                ld (ix+AREA_LEFT), a
                ret
load_end:
                bit 3, a
                jr z, load_stop
                ld a, (ix+AREA_SONG)
                call song_entry
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a
                ld a, (hl)
                and 0x30
                cp 0x10                 ; a song that is only an end would spin here
                jp nz, load_note
load_stop:
                ld (ix+AREA_SONG), IDLE
                ret

; A = frames-per-step byte -> A = frames to the first step (low nibble, 0 = 16).
first_count:
                and 0x0F
                ret nz
                ld a, 16
                ret

; A = frames-per-step byte -> A = frames between the later steps (high nibble).
later_count:
                rrca
                rrca
                rrca
                rrca
                jr first_count

; Area IX, playing: one frame on. Changes AF, C, DE, HL.
advance_song:
                ld l, (ix+AREA_NOTE)
                ld h, (ix+AREA_NOTE+1)
                ld c, (hl)
                bit 5, c
                jp nz, advance_count    ; a rest only counts
                ld a, (ix+AREA_VSTEPS)
                or a
                jr z, advance_frequency
                dec (ix+AREA_VCOUNT)
                jr nz, advance_frequency
                push hl
                call sweep_bytes
                bit 0, c
                jr z, advance_volume
                inc hl
                inc hl
advance_volume:
                ld a, (hl)
                sra a
                sra a
                sra a
                sra a
                ld d, a                 ; change per step
                inc hl
                ld a, (hl)
                call later_count
                ld (ix+AREA_VCOUNT), a
                ld a, (ix+AREA_LEVEL)
                rrca
                rrca
                rrca
                rrca
                and 0x0F
                add a, d
                jp p, advance_not_loud
                xor a                   ; below 0: as loud as it gets
advance_not_loud:
                dec (ix+AREA_VSTEPS)
                cp 15
                jr c, advance_level
                ld a, 15
                ld (ix+AREA_VSTEPS), 0  ; silent: the sweep is over
advance_level:
                rlca
                rlca
                rlca
                rlca
                ld d, a
                ld a, (ix+AREA_LEVEL)
                and 0x0F
                or d
                ld (ix+AREA_LEVEL), a
                pop hl
advance_frequency:
                bit 0, c
                jr z, advance_count
                dec (ix+AREA_FCOUNT)
                ret nz
                push hl
                call sweep_bytes
                ld a, (hl)
                call later_count
                ld (ix+AREA_FCOUNT), a
                ld a, c
                and 0xC0
                jr z, advance_step_done ; noise: nothing to sweep
                inc hl
                ld e, (hl)
                ld d, 0
                bit 7, e
                jr z, advance_step
                dec d
advance_step:
                ld l, (ix+AREA_PERIOD)
                ld a, (ix+AREA_LEVEL)
                and 0x03
                ld h, a
                add hl, de
                ld (ix+AREA_PERIOD), l
                ld a, h
                and 0x03
                ld h, a
                ld a, (ix+AREA_LEVEL)
                and 0xFC
                or h
                ld (ix+AREA_LEVEL), a
advance_step_done:
                pop hl
advance_count:
                dec (ix+AREA_LEFT)
                ret nz
                ld a, c
                call note_size
                ld e, a
                ld d, 0
                add hl, de
                jp load_note

; HL = note, C = its header -> HL = its first sweep byte.
sweep_bytes:
                inc hl
                inc hl
                inc hl
                ld a, c
                and 0xC0
                ret z
                inc hl
                ret

; A = header of a note -> A = its size in bytes. Changes F, E.
note_size:
                bit 5, a
                jr nz, note_size_one
                ld e, 3
                bit 0, a
                jr z, note_size_volume
                inc e
                inc e
note_size_volume:
                bit 1, a
                jr z, note_size_channel
                inc e
                inc e
note_size_channel:
                and 0xC0
                ld a, e
                ret z
                inc a
                ret
note_size_one:
                ld a, 1
                ret

; Which area sounds on each channel: the first playing area whose current note (not a
; rest) is on it. Changes AF, BC, DE, HL; keeps IX.
update_owners:
                push ix
                ld hl, CHANNEL_OWNERS
                ld b, 8
update_owners_clear:
                ld (hl), 0
                inc hl
                djnz update_owners_clear
                ld a, (SOUND_AREAS)
                or a
                jr z, update_owners_done
                ld b, a
                call first_area
update_owners_area:
                ld a, (ix+AREA_SONG)
                cp IDLE
                jr z, update_owners_next
                ld l, (ix+AREA_NOTE)
                ld h, (ix+AREA_NOTE+1)
                ld a, (hl)
                bit 5, a
                jr nz, update_owners_next
                rlca
                rlca
                and 0x03
                add a, a
                ld e, a
                ld d, 0
                ld hl, CHANNEL_OWNERS
                add hl, de
                ld a, (hl)
                inc hl
                or (hl)
                jr nz, update_owners_next
                push ix
                pop de
                ld (hl), d
                dec hl
                ld (hl), e
update_owners_next:
                ld de, AREA_SIZE
                add ix, de
                djnz update_owners_area
update_owners_done:
                pop ix
                ret
