; sleet: an SPL/DAT bomber, two bombs every four cycles. Each loop lays a
; DAT and, in the cell below it, an SPL 0: an enemy task that runs into the
; pair stays there for ever, splitting and dying, and takes its share of
; the enemy's turns with it. The step is a multiple of eight and the
; pointer starts on the bombs, so they never land on the loop.
step    EQU  2936
ptr     DAT  #0, #kill-ptr
loop    MOV  kill, @ptr
        MOV  trap, <ptr
        ADD  #step+1, ptr       ; one more: the predecrement took one off
        JMP  loop
trap    SPL  0, 0
kill    DAT  #0, #0
        END  loop
