; whorl: an imp spiral. Three SPL 1 make eight tasks in a row; each takes
; the next entry of a jump table through a predecrement pointer, so they
; reach the imps of three points a third of a core of 8000 apart (2667,
; one more than a third) in the order the spiral needs: the points taken
; in turn, and every third task a cell further on. Each imp writes the cell
; the next task runs, so a bomb on the spiral is soon written over.
step    EQU  2667
start   SPL  1
        SPL  1
        SPL  1                  ; eight tasks
        JMP  <vec               ; the first task takes the last entry
        JMP  imp+step+2         ; the eighth
        JMP  imp+2
        JMP  imp+step+step+1
        JMP  imp+step+1
        JMP  imp+1
        JMP  imp+step+step
        JMP  imp+step
        JMP  imp                ; the first
vec     DAT  #0, #0
imp     MOV  0, step
        END  start
