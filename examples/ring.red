; ring: an imp ring for a core of 8000 cells. Three imps 2667 cells apart
; (a third of the core, plus one) crawl together: each writes the cell the
; next one is about to run, so a bomb on one of them is overwritten by the
; one behind. The launch delays the first task one turn so that the three
; reach their imps in the same round.
step    EQU  2667
start   SPL  second
        JMP  1                  ; the delay
        JMP  imp
second  SPL  third
        JMP  imp+step
third   JMP  imp+step+step
imp     MOV  0, step
        END  start
