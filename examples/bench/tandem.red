; tandem: a stone with an imp ring. Two SPL 1 make four tasks; through a
; jump table the first three start the imps of a three-point ring (2667
; cells apart, one more than a third of a core of 8000) in the order a ring
; needs, and the fourth runs a DAT stone on every fourth cell. The stone
; kills; the ring holds on for a tie when the stone is killed.
step    EQU  2667
bstep   EQU  2948
start   SPL  1
        SPL  1                  ; four tasks
        JMP  <vec
        JMP  stone              ; the fourth
        JMP  imp+step+step
        JMP  imp+step
        JMP  imp                ; the first
vec     DAT  #0, #0
stone   ADD  #bstep, bomb
        MOV  bomb, @bomb
        JMP  stone
bomb    DAT  #0, #0
imp     MOV  0, step
        END  start
