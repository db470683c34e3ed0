; keeper: a bomber behind an imp gate. One task drops DAT bombs on every
; fourth cell; a second task keeps lowering the B-field of the cell in
; front of the warrior, so an imp that crawls into it stops and dies.
step    EQU  4
start   SPL  gate
bomber  ADD  #step, bomb
        MOV  bomb, @bomb
        JMP  bomber
bomb    DAT  #0
gate    JMP  0, <start-1
        END  start
