; A plain label inside a repeated body is defined in the first repetition; each later
; repetition drops the whole line of that label (instruction included): one DAT, three MOVs.
;name for plain label
i       for     3
x       dat     #i, #0
        mov     0, 1
        rof
        jmp     x
