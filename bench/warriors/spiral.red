; spiral: three points of imps a third of a core of 8000 apart (2667, one
; more than a third), with 256 tasks at each point. Eight SPL 1 make 256
; tasks that run each instruction in turn; two SPLs then give each of them
; two followers, so the queue holds the tasks in threes, one for each
; point. The delays bring the three groups to their points in the same
; round: the first of each three writes the cell the second runs, the
; second the third's, and the third the cell the first runs next.
step    EQU  2667
start   SPL  1
        SPL  1
        SPL  1
        SPL  1
        SPL  1
        SPL  1
        SPL  1
        SPL  1                  ; 256 tasks
        SPL  far                ; a follower for the third point
        SPL  mid                ; and one for the second, in between
        JMP  imp
far     JMP  1                  ; the delay: started one round earlier
        JMP  imp+step+step
mid     JMP  imp+step
imp     MOV  0, step
        END  start
