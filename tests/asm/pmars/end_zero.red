; END 0 starts at the first instruction.
;name end zero
        mov     0, 1
        jmp     -1
        end     0
