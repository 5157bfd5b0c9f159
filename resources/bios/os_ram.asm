; SPDX-License-Identifier: MIT
; RAM cells of the OS interface, and the few of our own in the OS's part of RAM.
;
; The interface fixes 0x7020-0x702A (sound) and 0x73B9-0x73FF; the cells marked "ours"
; sit in bytes of that area the interface leaves unnamed, so no cartridge clears them.

STACK_TOP:      equ 0x73B9          ; SP at the cartridge's start address

SOUND_TABLE:    equ 0x7020          ; word: song table given to SOUND_INIT
CHANNEL_OWNERS: equ 0x7022          ; 4 words: area sounding on noise, tone 1, 2, 3 (0 none)
NOISE_SAVED:    equ 0x702A          ; noise control last written (0xFF: write the next one)

PARAM_AREA:     equ 0x73BA          ; 6 bytes: parameters of the P entries
SOUND_AREAS:    equ 0x73C0          ; ours: number of sound areas
SOUND_ON:       equ 0x73C1          ; ours: bit per channel (0 noise .. 3 tone 3) now sounding
VDP_R0_COPY:    equ 0x73C3
VDP_R1_COPY:    equ 0x73C4
VDP_STATUS:     equ 0x73C5
DEFER_WRITES:   equ 0x73C6          ; ours: nonzero makes PUT_VRAM queue its write for WRITER
SPRITE_COUNT:   equ 0x73C7          ; ours: sprites in the order table
RAND_SEED:      equ 0x73C8          ; word
QUEUE_BASE:     equ 0x73CA          ; ours: word, deferred-write queue buffer
QUEUE_SIZE:     equ 0x73CC          ; ours: entries the queue holds
QUEUE_USED:     equ 0x73CD          ; ours: entries queued
TIMER_TABLE:    equ 0x73D3          ; word
TIMER_DATA:     equ 0x73D5          ; word: next free byte of the timer data block
DEBOUNCE:       equ 0x73D7          ; POLLER's previous raw readings (4 of its 20 bytes)
SPINNERS:       equ 0x73EB          ; 2 bytes: spinner counters of controllers 1 and 2
JOYSTICKS:      equ 0x73EE          ; 2 bytes: CONTROLLER_SCAN's joystick segments
KEYPADS:        equ 0x73F0          ; 2 bytes: CONTROLLER_SCAN's keypad segments
VRAM_TABLES:    equ 0x73F2          ; 5 words: sprite attributes, sprite patterns, names,
                                    ; patterns, colours

OS_RAM_START:   equ 0x73BA          ; cleared at start-up up to 0x73FF

; Cartridge header words the OS reads.
CART_SPRITE_NAMES:  equ 0x8002      ; RAM copy of the sprite name table
CART_SPRITE_ORDER:  equ 0x8004      ; RAM sprite order table
CART_CONTROL_MAP:   equ 0x8008      ; POLLER's controller map
