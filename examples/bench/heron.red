; heron: a CMP scanner that stuns and then clears. It compares two cells
; four apart, twelve cells further each time; where they differ it lays
; SPL 0 over both and the cells between, which slows the enemy to a crawl.
; After one lap it turns into a core clear that lays DAT over everything
; but itself, from the cell before its code backwards round the core.
step    EQU  12
gap     EQU  4
len     EQU  last-cptr+1
laps    EQU  (8000-40)/step     ; one lap, stopping short of its own code
cptr    DAT  #0, #0
loop    ADD  inc, scan
scan    CMP  last+step-gap, last+step
        JMP  found
next    DJN  loop, #laps
clear   MOV  kill, <cptr
        DJN  clear, ccount
        MOV  #0, cptr           ; a full lap done: once more
        MOV  #-len, ccount
        JMP  clear
found   MOV  trap, @scan
        MOV  #gap, fcount
fill    MOV  trap, <scan        ; the cells below it, down to the A cell
        DJN  fill, fcount
        ADD  #gap, scan
        JMP  next
inc     DAT  #step, #step
trap    SPL  0, 0
kill    DAT  #0, #0
fcount  DAT  #0, #0
ccount  DAT  #0, #-len
last    DAT  #0, #0
        END  loop
