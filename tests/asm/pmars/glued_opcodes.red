; Glued opcodes: what follows the opcode without a blank is the operand (mov#1,2, jmp-100).
; (The glued lines are not indented and their words have one length: pmars reads such a file
; as intended; glued_at_line_end.red is one that it misreads.)
;name glued opcodes
        dat     #0, #0
mov#1,2
add#3,4
jmp-100
        mov     0, 1
spl@-10
sub#1,5
cmp@1,2
jmz-2,7
