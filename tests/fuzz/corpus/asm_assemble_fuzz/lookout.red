; lookout: a scanner. Two probes five cells apart walk through the core
; ten cells at a time. While the cells under them are equal (an empty core
; is all alike) the probes move on; where they differ something lives, and
; both cells get a DAT bomb. After one lap of a core of 8000 cells it stops
; before its probes come back to its own code.
step    EQU  10
laps    EQU  798
loop    ADD  inc, probe
probe   CMP  step, step+5
        JMP  found
count   DJN  loop, #laps        ; counts the laps in its own B-field
        JMP  0
found   MOV  bomb, @probe
        SUB  #5, probe          ; from the B probe back to the A probe
        MOV  bomb, @probe
        ADD  #5, probe
        JMP  count
inc     DAT  #step, #step
bomb    DAT  #0
        END  loop
