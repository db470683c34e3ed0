; spore: a replicator that copies itself with eight tasks at once. Three
; SPL 1 make eight tasks that run every instruction of the body in turn,
; so one MOV through two predecrement pointers copies all eight cells of
; the body, the last first. Each of the eight then starts a task on the
; copy's first cell, and the new eight do the same from there, while the
; old eight aim their next copy further on. The tasks double with every
; copy until the task limit holds them.
len     EQU  8                  ; the body, child to dst
first   EQU  1240               ; where a new body puts its first copy
gap     EQU  367                ; eight times this, less the body: 2928 from copy to copy
launch  SPL  1
        SPL  1
        SPL  1                  ; eight tasks at child, one after the other
child   MOV  #child+first+len-dst, dst
start   MOV  #child+len-src, src
        MOV  <src, <dst         ; eight tasks, eight cells
        SPL  @dst               ; dst is back at the copy's first cell
        ADD  #gap, dst
        JMP  start
src     DAT  #0
dst     DAT  #0
        END  launch
