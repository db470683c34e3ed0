; Forward EQUs: names used above their definitions, in instruction and END operands, resolved
; when the instruction is encoded (labels in the text relative to the using instruction).
;name equ forward
        dat     #step, #step*2
        jmp     target
        mov     #step, target
step    equ     3+1
target  equ     back
back    dat     #0, #0
        end     target-2
