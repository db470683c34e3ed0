; stitch: a two-way bomber that shows every addressing mode. Each loop it
; drops one bomb forward through an indirect pointer (@) and one backward
; through a predecrement pointer (<), steps the forward pointer by an
; immediate value (#) and jumps back with a direct operand ($).
gap     EQU  7
back    DAT  #0, #0
fwd     DAT  #0, #gap
loop    MOV  bomb, @fwd
        MOV  bomb, <back
        ADD  #gap, fwd
        JMP  $loop
bomb    DAT  #0, #0
        END  loop
