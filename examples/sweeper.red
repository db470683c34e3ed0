; sweeper: a core clear. It fills the core with DAT bombs, going backwards
; from the cell before its code, one cell per loop, and stops just short
; of itself to wait. Set size to the core size in use.
size    EQU  8000
ptr     DAT  #0
start   MOV  bomb, <ptr
        DJN  start, count
        JMP  0
bomb    DAT  #0
count   DAT  #size-6            ; every cell but the six of the sweeper
        END  start
