; Nested FOR blocks: the inner block is expanded in every repetition of the outer one; the
; counts are evaluated when their FOR line is reached, so the inner count may use the outer counter.
;name for nested
i       for     3
j       for     i
        dat     #i, #j
        rof
        mov     #i, 0
        rof
