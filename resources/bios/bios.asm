; SPDX-License-Identifier: MIT
; Open boot ROM for the console, 8 KB at 0x0000-0x1FFF.
;
; Start-up (boot.asm): OS RAM cleared, sound chip silenced, display blanked, then the
; cartridge header at 0x8000 decides: 0xAA 0x55 shows our title screen for about 3 s and
; starts the cartridge, 0x55 0xAA starts it at once, anything else shows the
; no-cartridge screen for good. A cartridge starts through the word at 0x800A with
; SP = 0x73B9, interrupts disabled, IM 1, the display blanked and the video interrupt off.
;
; Fixed addresses that cartridges rely on:
;   0x0008-0x0038  RST 08h-38h -> cartridge slots 0x800C, 0x800F, ... 0x801E
;   0x0066         NMI         -> cartridge slot 0x8021
;   0x0069         region byte (60 = NTSC)
;   0x006A         word: glyph of 'A' in the font (glyphs 8 bytes, from character 0x1D)
;   0x006C         word: glyph of '0' in the same font (0x20 at word - 0x80)
;   0x08C0         name-table offset of a row and column (text.asm)
;   0x158B         font, glyphs of characters 0x1D-0x9A (0x3F0 bytes)
;   0x1D43, 0x1D47 port numbers of the video processor's control and data ports
;   0x1F61-0x1FFF  jump table of OS entry points, 3 bytes each
;
; The routines are grouped one file a group; each opens with its interface. Unless its
; comment says otherwise a routine keeps every register it does not return a value in.
; The code sits in the gaps between the fixed addresses; a `defs` of a negative size
; stops the build when a gap overflows.

                include 'os_ram.asm'

VDP_DATA:       equ 0xBE
VDP_CTRL:       equ 0xBF
SOUND:          equ 0xFF
CONTROLLER_1:   equ 0xFC
CONTROLLER_2:   equ 0xFF
KEYPAD_MODE:    equ 0x80
JOYSTICK_MODE:  equ 0xC0

CART:           equ 0x8000
CART_START:     equ 0x800A
CART_TITLE:     equ 0x8024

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

                defs 0x0066 - $, 0xFF
                jp 0x8021
                defs 0x0069 - $, 0xFF
region:         defb 60
font_pointer_a: defw font_a
font_pointer_0: defw font_zero

; ---------------------------------------------------------------------------------
; 0x006E-0x08BF

                include 'boot.asm'
                include 'video.asm'
                include 'controllers.asm'
                include 'random.asm'

                defs 0x08C0 - $, 0xFF
                include 'text.asm'          ; starts with the routine at 0x08C0

; ---------------------------------------------------------------------------------
; 0x08C0-0x158A

                include 'sound.asm'
                include 'timers.asm'
                include 'sprites.asm'
                include 'writer.asm'

; ---------------------------------------------------------------------------------
; Font: 8 x 8 glyphs of characters 0x1D-0x9A, one byte a row, bit 7 leftmost.

                defs 0x158B - $, 0xFF
font_start:
                include 'font.asm'
font_end:
                defs (font_end - font_start == 0x3F0) ? 0 : -1
                defs (font_zero - font_space == 0x80) ? 0 : -1
font_a:         equ font_start + (0x41 - 0x1D) * 8

; ---------------------------------------------------------------------------------
; 0x197B-0x1D42

                include 'params.asm'
                include 'stubs.asm'

                defs 0x1D43 - $, 0xFF
                defb VDP_CTRL               ; 0x1D43
                defs 0x1D47 - $, 0xFF
                defb VDP_DATA               ; 0x1D47

; ---------------------------------------------------------------------------------
; 0x1D48-0x1F60

                include 'game_opt.asm'

; ---------------------------------------------------------------------------------
; Jump table: 53 slots of 3 bytes from 0x1F61 to 0x1FFF.

                defs 0x1F61 - $, 0xFF
                jp play_songs               ; 0x1F61 PLAY_SONGS
                jp os_stub_01               ; 0x1F64 ACTIVATEP
                jp os_stub_02               ; 0x1F67 PUTOBJP
                jp os_stub_03               ; 0x1F6A REFLECT_VERTICAL
                jp os_stub_04               ; 0x1F6D REFLECT_HORIZONTAL
                jp os_stub_05               ; 0x1F70 ROTATE_90
                jp os_stub_06               ; 0x1F73 ENLARGE
                jp controller_scan          ; 0x1F76 CONTROLLER_SCAN
                jp decoder                  ; 0x1F79 DECODER
                jp game_opt                 ; 0x1F7C GAME_OPT
                jp load_ascii               ; 0x1F7F LOAD_ASCII
                jp fill_vram                ; 0x1F82 FILL_VRAM
                jp mode_1                   ; 0x1F85 MODE_1
                jp update_spinner           ; 0x1F88 UPDATE_SPINNER
                jp init_table_p             ; 0x1F8B INIT_TABLEP
                jp get_vram_p               ; 0x1F8E GET_VRAMP
                jp put_vram_p               ; 0x1F91 PUT_VRAMP
                jp init_spr_order_p         ; 0x1F94 INIT_SPR_ORDERP
                jp wr_spr_nm_tbl_p          ; 0x1F97 WR_SPR_NM_TBLP
                jp init_timer_p             ; 0x1F9A INIT_TIMERP
                jp free_signal_p            ; 0x1F9D FREE_SIGNALP
                jp request_signal_p         ; 0x1FA0 REQUEST_SIGNALP
                jp test_signal_p            ; 0x1FA3 TEST_SIGNALP
                jp write_register_p         ; 0x1FA6 WRITE_REGISTERP
                jp write_vram_p             ; 0x1FA9 WRITE_VRAMP
                jp read_vram_p              ; 0x1FAC READ_VRAMP
                jp init_writer_p            ; 0x1FAF INIT_WRITERP
                jp sound_init_p             ; 0x1FB2 SOUND_INITP
                jp play_it_p                ; 0x1FB5 PLAY_ITP
                jp init_table               ; 0x1FB8 INIT_TABLE
                jp get_vram                 ; 0x1FBB GET_VRAM
                jp put_vram                 ; 0x1FBE PUT_VRAM
                jp init_spr_order           ; 0x1FC1 INIT_SPR_ORDER
                jp wr_spr_nm_tbl            ; 0x1FC4 WR_SPR_NM_TBL
                jp init_timer               ; 0x1FC7 INIT_TIMER
                jp free_signal              ; 0x1FCA FREE_SIGNAL
                jp request_signal           ; 0x1FCD REQUEST_SIGNAL
                jp test_signal              ; 0x1FD0 TEST_SIGNAL
                jp time_mgr                 ; 0x1FD3 TIME_MGR
                jp sound_off                ; 0x1FD6 TURN_OFF_SOUND
                jp write_register           ; 0x1FD9 WRITE_REGISTER
                jp read_register            ; 0x1FDC READ_REGISTER
                jp write_vram               ; 0x1FDF WRITE_VRAM
                jp read_vram                ; 0x1FE2 READ_VRAM
                jp init_writer              ; 0x1FE5 INIT_WRITER
                jp writer                   ; 0x1FE8 WRITER
                jp poller                   ; 0x1FEB POLLER
                jp sound_init               ; 0x1FEE SOUND_INIT
                jp play_it                  ; 0x1FF1 PLAY_IT
                jp sound_man                ; 0x1FF4 SOUND_MAN
                jp os_stub_50               ; 0x1FF7 ACTIVATE
                jp os_stub_51               ; 0x1FFA PUTOBJ
                jp rand_gen                 ; 0x1FFD RAND_GEN
