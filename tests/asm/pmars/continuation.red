; A line ending in a backslash continues on the next line, joined without a blank.
;name continuation
        mov     0,\
1
        dat     #1\
2, #3
        jmp     -\
2
