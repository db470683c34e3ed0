; stitch: a two-way bomber that shows every addressing mode. Each loop it
; drops one bomb forward through an indirect pointer (@) and one backward
; through a predecrement pointer (<), steps the pointers by immediate
; values (#) and jumps back with a direct operand ($). Both pointers move
; eight cells a loop, so in a core whose size is divisible by eight they
; only ever land on its pointer and its bomb.
gap     EQU  8
back    DAT  #0, #0
fwd     DAT  #0, #gap
loop    MOV  bomb, @fwd
        MOV  bomb, <back
        ADD  #gap, fwd
        SUB  #gap-1, back       ; with the predecrement, gap cells back
        JMP  $loop
bomb    DAT  #0, #0
        END  loop
