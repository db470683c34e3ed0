; '&' labels: the counter's value appended as two digits, in definitions and references, and
; chained (x&i&j gives x0102); a label made by '&' is referred to from outside the block.
;name for concat labels
        jmp     slot03
i       for     3
slot&i  dat     #i, #0
        rof
r       for     2
c       for     2
x&r&c   dat     #r, #c
        rof
        rof
        jmp     x0102
        jmp     x0201
        djn     slot02, slot01
