i for 2
j for 3
x&i&j dat #i, #j
rof
rof
jmp x0102
