; ;assert lines that hold: written in several ways, before and inside a repeated block.
;name assert true
;assert CORESIZE == 8000
;ASSERT MAXLENGTH >= 100
;  assert VERSION>=80 && CORESIZE%4==0
i       for     2
;assert i>=1 && i<=2
        dat     #i, #0
        rof
