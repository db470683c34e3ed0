; fence: a bomber that never hits itself. It walks a pointer through the
; core three cells at a time and, before each bomb, SLT checks that the
; target lies beyond its own code, so laps round a core of any size leave
; the fence standing.
step    EQU  3
ptr     DAT  #0, #0
loop    ADD  #step, ptr
        SLT  #bomb-ptr, ptr     ; the last cell of the fence
        JMP  loop
        MOV  bomb, @ptr
        JMP  loop
bomb    DAT  #0
        END  loop
