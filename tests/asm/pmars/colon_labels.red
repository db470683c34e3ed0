; A colon written directly after a label is ignored; several labels may name one instruction,
; on its line and on label-only lines before it.
;name colon labels
start:
loop:   mov     bomb, @ptr
ptr:    add     #4, ptr
a b c:  jmp     loop
bomb    dat     #0, #0
        jmp     a, b
        jmp     c, start
