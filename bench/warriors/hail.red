; hail: an SPL bomber. Every task that passes the SPL 0 at the head of the
; loop leaves one more behind it, so the warrior soon runs as many tasks
; as the limit allows, and every one of them drops DAT bombs through the
; one shared pointer. The step is a multiple of eight and the pointer
; starts on the bomb itself, so in a core whose size is divisible by eight
; the bombs never land on the four instructions of the loop.
step    EQU  3048
ptr     DAT  #0, #bomb-ptr-step
loop    SPL  0
        ADD  #step, ptr
        MOV  bomb, @ptr
        JMP  loop
bomb    DAT  #0, #0
        END  loop
