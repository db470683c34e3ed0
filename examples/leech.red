; leech: a vampire. Instead of DAT it scatters JMP instructions that all
; lead into its pit. An enemy task that runs into one lands in the pit,
; where it only splits and loops, so the enemy's tasks waste their turns
; there while the leech goes on biting.
step    EQU  2365
start   ADD  incr, fang         ; fang aims one step further, its jump one step shorter
        MOV  fang, @fang
        JMP  start
fang    JMP  pit-fang
incr    DAT  #-step, #step
pit     SPL  0
        JMP  -1
        END  start
