a
b
i for 2
dat #i, #CURLINE
rof
jmp a
