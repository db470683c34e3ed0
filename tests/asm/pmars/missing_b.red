; A missing B operand: DAT x becomes DAT #0, x (x keeps its mode); JMP x and SPL x get $0.
;name missing b
top     dat     #5
        dat     <top
        jmp     top
        spl     @top
        jmp     <top
