x EQU y
y EQU x
DAT #x, <x
END x
