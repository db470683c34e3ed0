; lichen: a replicator. Two instructions a cell copy its ten cells backwards
; through two predecrement pointers to a place 1913 cells on; then it starts
; a task on the copy and aims the next copy another 1913 cells further. Every
; copy does the same, so copies spread faster than a bomber can find them.
hop     EQU  1913
len     EQU  last-start+1
start   MOV  #len, last
        MOV  #last+1-src, src
loop    MOV  <src, <dst
        DJN  loop, last
        SPL  @dst               ; dst is back at the copy's first cell
        ADD  #hop+len, dst
        JMP  start
src     DAT  #0
dst     DAT  #last+1+hop-dst
last    DAT  #0                 ; the counter
        END  start
