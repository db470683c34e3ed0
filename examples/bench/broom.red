; broom: a core clear in two passes. The first pass lays SPL 0 over the
; core, backwards from the cell before its code, so the enemy's tasks fill
; its queue with copies that run nothing useful; they drift forward through
; the field and die on the clear's pointer, a DAT. The second pass and
; every one after it lay DAT over the same cells.
len     EQU  count-ptr+1
ptr     DAT  #0, #0
start   MOV  bomb, <ptr
        DJN  start, count
        MOV  kill, bomb         ; from now on DAT
        MOV  #0, ptr
        MOV  #-len, count
        JMP  start
bomb    SPL  0, 0
kill    DAT  #0, #0
count   DAT  #0, #-len          ; every cell but its own
        END  start
