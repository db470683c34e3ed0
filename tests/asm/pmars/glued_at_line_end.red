; The one deliberate difference: a glued operand that ends its line (jmp-2 after mov#1,2) is
; JMP -2, $0 here; pmars appends stray characters of the line before and reads
; JMP -2, $2. The differential test checks this difference instead of agreement.
;name glued at line end
mov#1,2
jmp-2
