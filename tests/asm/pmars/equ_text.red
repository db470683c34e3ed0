; EQU is text, put in place without parentheses: x EQU 1+2 makes #x*2 read #1+2*2 = 5; an EQU
; may hold modes and a comma; names in the text are resolved where the text is used.
;name equ text
x       equ     1+2
y       equ     (1+2)
d01     equ     spl 0, 1
here    equ     top
top     dat     #x*2, #y*2
        d01
        jmp     here, here
        dat     #x-1*3, #2*x
