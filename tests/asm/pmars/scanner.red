;redcode-88
;name Glance
;author korvex tests
; A scanner in the hills' style: compares two cells GAP apart every STEP cells and bombs both
; where they differ; the constants come from CORESIZE.
STEP    equ     CORESIZE/800
GAP     equ     STEP/2
inc     dat     #STEP, #STEP
;assert CORESIZE%STEP==0 && GAP>0
scan    add     inc, ptr
ptr     cmp     -GAP, GAP
        slt     #last-inc+GAP, ptr
        jmp     scan
        mov     bomb, @ptr
        mov     bomb, <ptr
        jmn     scan, scan
bomb    dat     #0, #0
last    end     scan
