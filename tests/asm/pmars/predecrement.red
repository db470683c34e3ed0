; The < (predecrement) mode in every place the '88 rules allow it.
;name predecrement
p       dat     <1, <2
        dat     #0, <p
        mov     <p, <p
        add     #1, <p
        jmp     <p
        djn     p, <p
        cmp     #1, <p
