i for 2
x dat #i
mov 0, 1
rof
