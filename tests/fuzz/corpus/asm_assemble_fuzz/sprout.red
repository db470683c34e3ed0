; sprout: a replicator. It copies its own instructions 2000 cells further
; on, starts a task on the copy with SPL and begins the next copy another
; 2000 cells on. Every copy does the same, so the warrior spreads through
; the core faster than it can be bombed.
dist    EQU  2000
len     EQU  (cnt-start+1)
start   MOV  #start-src, src    ; src points back at start
        ADD  #dist, dst         ; dst points at the next free place
        MOV  #len, cnt
loop    MOV  @src, @dst
        ADD  #1, src
        ADD  #1, dst
        DJN  loop, cnt
        SUB  #len, dst          ; back to the start of the copy
        SPL  @dst
        JMP  start
src     DAT  #0
dst     DAT  #start-dst
cnt     DAT  #0
        END  start
