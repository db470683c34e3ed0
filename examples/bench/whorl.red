; whorl: an imp spiral. Two SPL 1 make four tasks; each takes the next
; entry of a jump table through a predecrement pointer, so they reach the
; imps of three points a third of a core of 8000 apart (2667, one more
; than a third) in the order the spiral needs: the points taken in turn,
; the fourth task a cell on from the first. Each imp writes the cell the
; next task runs, so a bomb on the spiral is often written over in time.
step    EQU  2667
start   SPL  1
        SPL  1                  ; four tasks
        JMP  <vec               ; the first task takes the last entry
        JMP  imp+1              ; the fourth
        JMP  imp+step+step
        JMP  imp+step
        JMP  imp                ; the first
vec     DAT  #0, #0
imp     MOV  0, step
        END  start
