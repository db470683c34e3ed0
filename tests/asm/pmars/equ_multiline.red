; A multi-line EQU used at a line's start gives one line per text line; its last line is joined
; with the rest of the using line.
;name equ multiline
pair    equ     mov 0, 1
        equ     jmp -1
        pair
        dat     #3
        pair, 5
