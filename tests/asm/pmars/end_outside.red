; A start outside the program is kept (with a warning): END 10 for a warrior of 2.
;name end outside
        mov     0, 1
        jmp     -1
        end     10
