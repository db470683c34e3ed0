; An EQU inside a FOR body: defined in the first repetition (its text uses the counter, read
; where it is used); an EQU named with '&' gets one name per repetition.
;name equ in for
i       for     3
k       equ     i*10
v&i     equ     i+100
        dat     #k, #v&i
        rof
