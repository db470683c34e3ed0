; pebble: a bomber. It drops a DAT bomb on every fourth cell, walking
; forward through the core. With a core size divisible by four the bombs
; never land on its three working instructions.
step    EQU  4
start   ADD  #step, bomb
        MOV  bomb, @bomb
        JMP  start
bomb    DAT  #0
        END  start
