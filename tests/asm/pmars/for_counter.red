; FOR/ROF: the body is repeated count times, the counter taking 1, 2, ..., count.
;name for counter
;author korvex tests
n       for     4
        dat     #n, #n*10
        rof
        jmp     -4
