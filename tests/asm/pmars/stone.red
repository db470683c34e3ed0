;redcode-88
;name Pebble
;author korvex tests
; A stone in the hills' style: a bomb every STEP cells, behind a decoy of DATs made by FOR;
; the core size and the step (a multiple of 4) are checked by ;assert.
;assert CORESIZE==8000
STEP    equ     3044
DECOY   equ     4
        for     DECOY
        dat     #0, #0
        rof
;assert STEP%4==0 && DECOY<MAXLENGTH
bomb    dat     #0, #0
start   add     #STEP, ptr
        mov     bomb, @ptr
        jmp     start
ptr     dat     #0, #STEP
        end     start
