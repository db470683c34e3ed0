; tripwire: a B-field scanner. It looks at every fifth cell with JMZ. Empty
; core has zero B-fields, so the first cell found with a B-field that is
; not zero is taken for the enemy and gets a DAT bomb; then the scan goes
; on. It starts at its first instruction.
gap     EQU  5
scan    ADD  #gap, ptr
        JMZ  scan, @ptr
        MOV  bomb, @ptr
        JMP  scan
ptr     DAT  #0, #gap
bomb    DAT  #0
        END
