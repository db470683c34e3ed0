; owl: a B-field scanner with a guard. Empty core has zero B-fields, so
; JMZ walks over it nine cells at a time; a cell whose B-field is not zero
; gets a DAT bomb, and so does the cell before it. SLT first checks that the
; cell lies beyond its own code, whose B-fields are not zero either, so the
; owl sees itself on every lap and never bombs itself.
step    EQU  9
ptr     DAT  #0, #0
loop    ADD  #step, ptr
        JMZ  loop, @ptr
        SLT  #kill-ptr+1, ptr   ; both bombs past the last cell: go on
        JMP  loop
        MOV  kill, @ptr
        MOV  kill, <ptr
        JMP  loop
kill    DAT  #0, #0
        END  loop
