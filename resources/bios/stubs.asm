; SPDX-License-Identifier: MIT
; Entries not provided (the object routines and their pattern transforms): each reports
; its slot number k (entry address 0x1F61 + 3 k) on OS_STUB_PORT, which no device of
; the console decodes, and returns with every register and flag kept. A test tool can
; listen on the port; the console absorbs the write.

OS_STUB_PORT:   equ 0x0F

os_stub_01:     push af                 ; ACTIVATEP
                ld a, 1
                jp os_stub_report
os_stub_02:     push af                 ; PUTOBJP
                ld a, 2
                jp os_stub_report
os_stub_03:     push af                 ; REFLECT_VERTICAL
                ld a, 3
                jp os_stub_report
os_stub_04:     push af                 ; REFLECT_HORIZONTAL
                ld a, 4
                jp os_stub_report
os_stub_05:     push af                 ; ROTATE_90
                ld a, 5
                jp os_stub_report
os_stub_06:     push af                 ; ENLARGE
                ld a, 6
                jp os_stub_report
os_stub_50:     push af                 ; ACTIVATE
                ld a, 50
                jp os_stub_report
os_stub_51:     push af                 ; PUTOBJ
                ld a, 51
                jp os_stub_report
os_stub_report:
                out (OS_STUB_PORT), a
                pop af
                ret
