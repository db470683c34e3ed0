; END n: the start is instruction n counted from 0 (a number is an index, not a distance).
;name end start
        dat     #0, #0
        dat     #1, #1
        mov     0, 1
        jmp     -1
        end     2
