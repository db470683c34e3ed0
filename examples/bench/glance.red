; glance: a quick scan, then a stone. Thirteen CMPs look at pairs of
; cells ten apart, 600 cells from one pair to the next, all round the core,
; in the first cycles of the battle. Where a pair differs it aims at it; at
; the end it lays a block of DAT over the last pair that differed and the
; cells around it, and then settles into a DAT stone on every eighth cell.
gap     EQU  10
step    EQU  3352
ptr     DAT  #0, #0
start   CMP  300, 300+gap
        MOV  #start-ptr+300+gap+6, ptr
c1      CMP  900, 900+gap
        MOV  #c1-ptr+900+gap+6, ptr
c2      CMP  1500, 1500+gap
        MOV  #c2-ptr+1500+gap+6, ptr
c3      CMP  2100, 2100+gap
        MOV  #c3-ptr+2100+gap+6, ptr
c4      CMP  2700, 2700+gap
        MOV  #c4-ptr+2700+gap+6, ptr
c5      CMP  3300, 3300+gap
        MOV  #c5-ptr+3300+gap+6, ptr
c6      CMP  3900, 3900+gap
        MOV  #c6-ptr+3900+gap+6, ptr
c7      CMP  4500, 4500+gap
        MOV  #c7-ptr+4500+gap+6, ptr
c8      CMP  5100, 5100+gap
        MOV  #c8-ptr+5100+gap+6, ptr
c9      CMP  5700, 5700+gap
        MOV  #c9-ptr+5700+gap+6, ptr
c10     CMP  6300, 6300+gap
        MOV  #c10-ptr+6300+gap+6, ptr
c11     CMP  6900, 6900+gap
        MOV  #c11-ptr+6900+gap+6, ptr
c12     CMP  7500, 7500+gap
        MOV  #c12-ptr+7500+gap+6, ptr
        JMZ  stone, ptr         ; every pair alike: nothing seen
burst   MOV  kill, <ptr
        DJN  burst, #gap+10     ; from five past the pair to four before it
stone   ADD  #step, sptr
        MOV  kill, @sptr
        JMP  stone
sptr    DAT  #0, #kill-sptr
kill    DAT  #0, #0
        END  start
