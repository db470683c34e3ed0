x equ 1+2
dat #x*2
dat #y*2
y equ 3+4
