; FOR 0 and a negative count: the lines up to the matching ROF are skipped unchecked, nested
; blocks counted for the matching; nothing inside takes effect (no label, EQU, END).
;name for zero
        dat     #1, #1
        for     0
this line is not Redcode at all ???
skipped dat #2, #2
k       for     3
        mov     0, 1
        rof
        end     skipped
        rof
        for     2-5
        jmp     0
        rof
        dat     #3, #3
