; CURLINE: the number of instructions before the one being assembled, also in FOR counts and
; inside a FOR body.
;name curline
        dat     #CURLINE, #0
        dat     #CURLINE, #1
i       for     CURLINE
        dat     #CURLINE, #i
        rof
        jmp     -CURLINE
