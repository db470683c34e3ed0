; tick: a vampire that cleans up after itself. It scatters JMP fangs that
; lead into its pit, where captured tasks only split and loop, so the
; enemy runs ever fewer of its own instructions. Each fang's jump is aimed
; one step shorter as the fang lands one step further on. After 900 bites,
; before a fang could land on its own code, it lays DAT over the whole
; core, backwards from the cell before its code; the pit, which lies past
; its code, is the last to go.
step    EQU  3667
len     EQU  last-cptr+1
cptr    DAT  #0, #0
start   MOV  fang, @fang
        ADD  aim, fang
        DJN  start, #900
clear   MOV  kill, <cptr
        DJN  clear, count
        JMP  0
fang    JMP  pit-fang-step, #step
aim     DAT  #-step, #step
kill    DAT  #0, #0
count   DAT  #0, #-len+2        ; every cell but the code before the pit
pit     SPL  0
last    JMP  pit
        END  start
