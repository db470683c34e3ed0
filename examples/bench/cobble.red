; cobble: a stone in the dwarf's manner. The pointer cell is its own bomb:
; each loop moves it 3044 cells on and copies it there, a DAT that also
; leaves a wrong B-field behind. The step is a multiple of four, so the
; stones never land on the loop, and the JMP's predecrement keeps wearing
; down the B-field of the cell two below the code, a gate for imps that
; crawl up to it.
step    EQU  3044
start   ADD  #step, ptr
        MOV  ptr, @ptr
        JMP  start, <start-2
ptr     DAT  #0, #step
        END  start
