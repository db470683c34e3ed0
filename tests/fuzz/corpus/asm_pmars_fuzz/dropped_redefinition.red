;redcode-88
;name Test One
;author Someone
i for 3
x equ i
dat #x
rof
start mov 0, 1
jmp-2
mov1 dat #4
 spl @ start
 end start
