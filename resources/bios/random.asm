; SPDX-License-Identifier: MIT
; RAND_GEN
; Out: HL = the next pseudo-random value, also stored as the seed at 0x73C8 (which
; programs may set); A = L. A 16-bit xorshift (shifts 7, 9, 8): every nonzero seed runs
; through all 65535 nonzero values; a seed of 0 restarts the sequence at 1.
rand_gen:
                ld hl, (RAND_SEED)
                ld a, h
                or l
                jr nz, rand_step
                inc l
rand_step:
                ld a, h
                rra
                ld a, l
                rra
                xor h
                ld h, a
                ld a, l
                rra
                ld a, h
                rra
                xor l
                ld l, a
                xor h
                ld h, a
                ld (RAND_SEED), hl
                ld a, l
                ret
