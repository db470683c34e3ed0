; rake: a bomber that ends in a clear. It drops DAT bombs on every 16th
; cell, 2352 cells apart, until each of those cells has had one; the enemy
; is most likely hit by then. Then it sweeps the whole core with DAT, from the
; cell before its code backwards, so nothing the bombs missed survives, and
; starts the sweep again.
step    EQU  2352
len     EQU  bomb-ptr+1
ptr     DAT  #0, #bomb-ptr
start   ADD  #step, ptr
        MOV  bomb, @ptr
        DJN  start, #8000/16
        MOV  #0, ptr
sweep   MOV  bomb, <ptr
        DJN  sweep, count
        MOV  #-len, count
        JMP  sweep-1
count   DAT  #0, #-len
bomb    DAT  #0, #0
        END  start
