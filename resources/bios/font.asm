; SPDX-License-Identifier: MIT
    ; 0x1D heart
    defb %00000000
    defb %01101100
    defb %11111110
    defb %11111110
    defb %01111100
    defb %00111000
    defb %00010000
    defb %00000000
    ; 0x1E triangle up
    defb %00000000
    defb %00010000
    defb %00111000
    defb %01111100
    defb %11111110
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x1F triangle down
    defb %00000000
    defb %00000000
    defb %11111110
    defb %01111100
    defb %00111000
    defb %00010000
    defb %00000000
    defb %00000000
font_space:
    ; 0x20 ' '
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x21 '!'
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00000000
    defb %00010000
    defb %00000000
    ; 0x22 '"'
    defb %00101000
    defb %00101000
    defb %00101000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x23 '#'
    defb %00101000
    defb %00101000
    defb %01111100
    defb %00101000
    defb %01111100
    defb %00101000
    defb %00101000
    defb %00000000
    ; 0x24 '$'
    defb %00010000
    defb %00111100
    defb %01010000
    defb %00111000
    defb %00010100
    defb %01111000
    defb %00010000
    defb %00000000
    ; 0x25 '%'
    defb %01100000
    defb %01100100
    defb %00001000
    defb %00010000
    defb %00100000
    defb %01001100
    defb %00001100
    defb %00000000
    ; 0x26 '&'
    defb %00110000
    defb %01001000
    defb %01010000
    defb %00100000
    defb %01010100
    defb %01001000
    defb %00110100
    defb %00000000
    ; 0x27 apostrophe
    defb %00010000
    defb %00010000
    defb %00100000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x28 '('
    defb %00001000
    defb %00010000
    defb %00100000
    defb %00100000
    defb %00100000
    defb %00010000
    defb %00001000
    defb %00000000
    ; 0x29 ')'
    defb %00100000
    defb %00010000
    defb %00001000
    defb %00001000
    defb %00001000
    defb %00010000
    defb %00100000
    defb %00000000
    ; 0x2A '*'
    defb %00000000
    defb %00010000
    defb %01010100
    defb %00111000
    defb %01010100
    defb %00010000
    defb %00000000
    defb %00000000
    ; 0x2B '+'
    defb %00000000
    defb %00010000
    defb %00010000
    defb %01111100
    defb %00010000
    defb %00010000
    defb %00000000
    defb %00000000
    ; 0x2C ','
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00010000
    defb %00010000
    defb %00100000
    ; 0x2D '-'
    defb %00000000
    defb %00000000
    defb %00000000
    defb %01111100
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x2E '.'
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00110000
    defb %00110000
    defb %00000000
    ; 0x2F '/'
    defb %00000000
    defb %00000100
    defb %00001000
    defb %00010000
    defb %00100000
    defb %01000000
    defb %00000000
    defb %00000000
font_zero:
    ; 0x30 '0'
    defb %00111000
    defb %01000100
    defb %01001100
    defb %01010100
    defb %01100100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x31 '1'
    defb %00010000
    defb %00110000
    defb %01010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %01111100
    defb %00000000
    ; 0x32 '2'
    defb %00111000
    defb %01000100
    defb %00000100
    defb %00011000
    defb %00100000
    defb %01000000
    defb %01111100
    defb %00000000
    ; 0x33 '3'
    defb %01111100
    defb %00001000
    defb %00010000
    defb %00001000
    defb %00000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x34 '4'
    defb %00001000
    defb %00011000
    defb %00101000
    defb %01001000
    defb %01111100
    defb %00001000
    defb %00001000
    defb %00000000
    ; 0x35 '5'
    defb %01111100
    defb %01000000
    defb %01111000
    defb %00000100
    defb %00000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x36 '6'
    defb %00011000
    defb %00100000
    defb %01000000
    defb %01111000
    defb %01000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x37 '7'
    defb %01111100
    defb %00000100
    defb %00001000
    defb %00010000
    defb %00100000
    defb %00100000
    defb %00100000
    defb %00000000
    ; 0x38 '8'
    defb %00111000
    defb %01000100
    defb %01000100
    defb %00111000
    defb %01000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x39 '9'
    defb %00111000
    defb %01000100
    defb %01000100
    defb %00111100
    defb %00000100
    defb %00001000
    defb %00110000
    defb %00000000
    ; 0x3A ':'
    defb %00000000
    defb %00110000
    defb %00110000
    defb %00000000
    defb %00110000
    defb %00110000
    defb %00000000
    defb %00000000
    ; 0x3B ';'
    defb %00000000
    defb %00110000
    defb %00110000
    defb %00000000
    defb %00110000
    defb %00010000
    defb %00100000
    defb %00000000
    ; 0x3C '<'
    defb %00001000
    defb %00010000
    defb %00100000
    defb %01000000
    defb %00100000
    defb %00010000
    defb %00001000
    defb %00000000
    ; 0x3D '='
    defb %00000000
    defb %00000000
    defb %01111100
    defb %00000000
    defb %01111100
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x3E '>'
    defb %00100000
    defb %00010000
    defb %00001000
    defb %00000100
    defb %00001000
    defb %00010000
    defb %00100000
    defb %00000000
    ; 0x3F '?'
    defb %00111000
    defb %01000100
    defb %00000100
    defb %00001000
    defb %00010000
    defb %00000000
    defb %00010000
    defb %00000000
    ; 0x40 '@'
    defb %00111000
    defb %01000100
    defb %01011100
    defb %01010100
    defb %01011100
    defb %01000000
    defb %00111000
    defb %00000000
    ; 0x41 'A'
    defb %00010000
    defb %00101000
    defb %01000100
    defb %01000100
    defb %01111100
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x42 'B'
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01111000
    defb %00000000
    ; 0x43 'C'
    defb %00111000
    defb %01000100
    defb %01000000
    defb %01000000
    defb %01000000
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x44 'D'
    defb %01110000
    defb %01001000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01001000
    defb %01110000
    defb %00000000
    ; 0x45 'E'
    defb %01111100
    defb %01000000
    defb %01000000
    defb %01111000
    defb %01000000
    defb %01000000
    defb %01111100
    defb %00000000
    ; 0x46 'F'
    defb %01111100
    defb %01000000
    defb %01000000
    defb %01111000
    defb %01000000
    defb %01000000
    defb %01000000
    defb %00000000
    ; 0x47 'G'
    defb %00111000
    defb %01000100
    defb %01000000
    defb %01011100
    defb %01000100
    defb %01000100
    defb %00111100
    defb %00000000
    ; 0x48 'H'
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01111100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x49 'I'
    defb %00111000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00111000
    defb %00000000
    ; 0x4A 'J'
    defb %00011100
    defb %00001000
    defb %00001000
    defb %00001000
    defb %00001000
    defb %01001000
    defb %00110000
    defb %00000000
    ; 0x4B 'K'
    defb %01000100
    defb %01001000
    defb %01010000
    defb %01100000
    defb %01010000
    defb %01001000
    defb %01000100
    defb %00000000
    ; 0x4C 'L'
    defb %01000000
    defb %01000000
    defb %01000000
    defb %01000000
    defb %01000000
    defb %01000000
    defb %01111100
    defb %00000000
    ; 0x4D 'M'
    defb %01000100
    defb %01101100
    defb %01010100
    defb %01010100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x4E 'N'
    defb %01000100
    defb %01000100
    defb %01100100
    defb %01010100
    defb %01001100
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x4F 'O'
    defb %00111000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x50 'P'
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01111000
    defb %01000000
    defb %01000000
    defb %01000000
    defb %00000000
    ; 0x51 'Q'
    defb %00111000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01010100
    defb %01001000
    defb %00110100
    defb %00000000
    ; 0x52 'R'
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01111000
    defb %01010000
    defb %01001000
    defb %01000100
    defb %00000000
    ; 0x53 'S'
    defb %00111100
    defb %01000000
    defb %01000000
    defb %00111000
    defb %00000100
    defb %00000100
    defb %01111000
    defb %00000000
    ; 0x54 'T'
    defb %01111100
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00000000
    ; 0x55 'U'
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x56 'V'
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00101000
    defb %00010000
    defb %00000000
    ; 0x57 'W'
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01010100
    defb %01010100
    defb %01010100
    defb %00101000
    defb %00000000
    ; 0x58 'X'
    defb %01000100
    defb %01000100
    defb %00101000
    defb %00010000
    defb %00101000
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x59 'Y'
    defb %01000100
    defb %01000100
    defb %00101000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00000000
    ; 0x5A 'Z'
    defb %01111100
    defb %00000100
    defb %00001000
    defb %00010000
    defb %00100000
    defb %01000000
    defb %01111100
    defb %00000000
    ; 0x5B '['
    defb %00111000
    defb %00100000
    defb %00100000
    defb %00100000
    defb %00100000
    defb %00100000
    defb %00111000
    defb %00000000
    ; 0x5C backslash
    defb %00000000
    defb %01000000
    defb %00100000
    defb %00010000
    defb %00001000
    defb %00000100
    defb %00000000
    defb %00000000
    ; 0x5D ']'
    defb %00111000
    defb %00001000
    defb %00001000
    defb %00001000
    defb %00001000
    defb %00001000
    defb %00111000
    defb %00000000
    ; 0x5E '^'
    defb %00010000
    defb %00101000
    defb %01000100
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x5F '_'
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %01111100
    ; 0x60 '`'
    defb %00100000
    defb %00010000
    defb %00001000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x61 'a'
    defb %00000000
    defb %00000000
    defb %00111000
    defb %00000100
    defb %00111100
    defb %01000100
    defb %00111100
    defb %00000000
    ; 0x62 'b'
    defb %01000000
    defb %01000000
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01111000
    defb %00000000
    ; 0x63 'c'
    defb %00000000
    defb %00000000
    defb %00111100
    defb %01000000
    defb %01000000
    defb %01000000
    defb %00111100
    defb %00000000
    ; 0x64 'd'
    defb %00000100
    defb %00000100
    defb %00111100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00111100
    defb %00000000
    ; 0x65 'e'
    defb %00000000
    defb %00000000
    defb %00111000
    defb %01000100
    defb %01111100
    defb %01000000
    defb %00111000
    defb %00000000
    ; 0x66 'f'
    defb %00011000
    defb %00100100
    defb %00100000
    defb %01110000
    defb %00100000
    defb %00100000
    defb %00100000
    defb %00000000
    ; 0x67 'g'
    defb %00000000
    defb %00000000
    defb %00111100
    defb %01000100
    defb %01000100
    defb %00111100
    defb %00000100
    defb %00111000
    ; 0x68 'h'
    defb %01000000
    defb %01000000
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x69 'i'
    defb %00010000
    defb %00000000
    defb %00110000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00111000
    defb %00000000
    ; 0x6A 'j'
    defb %00001000
    defb %00000000
    defb %00011000
    defb %00001000
    defb %00001000
    defb %00001000
    defb %01001000
    defb %00110000
    ; 0x6B 'k'
    defb %01000000
    defb %01000000
    defb %01001000
    defb %01010000
    defb %01100000
    defb %01010000
    defb %01001000
    defb %00000000
    ; 0x6C 'l'
    defb %00110000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00111000
    defb %00000000
    ; 0x6D 'm'
    defb %00000000
    defb %00000000
    defb %01101000
    defb %01010100
    defb %01010100
    defb %01010100
    defb %01000100
    defb %00000000
    ; 0x6E 'n'
    defb %00000000
    defb %00000000
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00000000
    ; 0x6F 'o'
    defb %00000000
    defb %00000000
    defb %00111000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00111000
    defb %00000000
    ; 0x70 'p'
    defb %00000000
    defb %00000000
    defb %01111000
    defb %01000100
    defb %01000100
    defb %01111000
    defb %01000000
    defb %01000000
    ; 0x71 'q'
    defb %00000000
    defb %00000000
    defb %00111100
    defb %01000100
    defb %01000100
    defb %00111100
    defb %00000100
    defb %00000100
    ; 0x72 'r'
    defb %00000000
    defb %00000000
    defb %01011000
    defb %01100100
    defb %01000000
    defb %01000000
    defb %01000000
    defb %00000000
    ; 0x73 's'
    defb %00000000
    defb %00000000
    defb %00111100
    defb %01000000
    defb %00111000
    defb %00000100
    defb %01111000
    defb %00000000
    ; 0x74 't'
    defb %00100000
    defb %00100000
    defb %01110000
    defb %00100000
    defb %00100000
    defb %00100100
    defb %00011000
    defb %00000000
    ; 0x75 'u'
    defb %00000000
    defb %00000000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %01001100
    defb %00110100
    defb %00000000
    ; 0x76 'v'
    defb %00000000
    defb %00000000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00101000
    defb %00010000
    defb %00000000
    ; 0x77 'w'
    defb %00000000
    defb %00000000
    defb %01000100
    defb %01000100
    defb %01010100
    defb %01010100
    defb %00101000
    defb %00000000
    ; 0x78 'x'
    defb %00000000
    defb %00000000
    defb %01000100
    defb %00101000
    defb %00010000
    defb %00101000
    defb %01000100
    defb %00000000
    ; 0x79 'y'
    defb %00000000
    defb %00000000
    defb %01000100
    defb %01000100
    defb %01000100
    defb %00111100
    defb %00000100
    defb %00111000
    ; 0x7A 'z'
    defb %00000000
    defb %00000000
    defb %01111100
    defb %00001000
    defb %00010000
    defb %00100000
    defb %01111100
    defb %00000000
    ; 0x7B '{'
    defb %00001100
    defb %00010000
    defb %00010000
    defb %00100000
    defb %00010000
    defb %00010000
    defb %00001100
    defb %00000000
    ; 0x7C '|'
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00010000
    defb %00000000
    ; 0x7D '}'
    defb %01100000
    defb %00010000
    defb %00010000
    defb %00001000
    defb %00010000
    defb %00010000
    defb %01100000
    defb %00000000
    ; 0x7E '~'
    defb %00000000
    defb %00000000
    defb %00100000
    defb %01010100
    defb %00001000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x7F checkerboard
    defb %10101010
    defb %01010101
    defb %10101010
    defb %01010101
    defb %10101010
    defb %01010101
    defb %10101010
    defb %01010101
    ; 0x80 quarter blocks 0
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x81 quarter blocks 1
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x82 quarter blocks 2
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x83 quarter blocks 3
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    ; 0x84 quarter blocks 4
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    ; 0x85 quarter blocks 5
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    ; 0x86 quarter blocks 6
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    ; 0x87 quarter blocks 7
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    ; 0x88 quarter blocks 8
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    ; 0x89 quarter blocks 9
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    ; 0x8A quarter blocks 10
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    ; 0x8B quarter blocks 11
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    ; 0x8C quarter blocks 12
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x8D quarter blocks 13
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11110000
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x8E quarter blocks 14
    defb %00001111
    defb %00001111
    defb %00001111
    defb %00001111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x8F quarter blocks 15
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x90 bar 1/8
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11111111
    ; 0x91 bar 2/8
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11111111
    defb %11111111
    ; 0x92 bar 3/8
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x93 bar 4/8
    defb %00000000
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x94 bar 5/8
    defb %00000000
    defb %00000000
    defb %00000000
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x95 bar 6/8
    defb %00000000
    defb %00000000
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x96 bar 7/8
    defb %00000000
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x97 bar 8/8
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    defb %11111111
    ; 0x98 light shade
    defb %10001000
    defb %00000000
    defb %00100010
    defb %00000000
    defb %10001000
    defb %00000000
    defb %00100010
    defb %00000000
    ; 0x99 medium shade
    defb %10101010
    defb %01010101
    defb %10101010
    defb %01010101
    defb %10101010
    defb %01010101
    defb %10101010
    defb %01010101
    ; 0x9A dark shade
    defb %01110111
    defb %11111111
    defb %11101110
    defb %11111111
    defb %01110111
    defb %11111111
    defb %11101110
    defb %11111111
