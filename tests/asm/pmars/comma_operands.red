; Only a comma separates the operands; blanks separate tokens only: dat # 0 is DAT #0, JMP 1 + 2
; is JMP 3, spl @ dest is SPL @dest.
;name comma operands
dest    dat     # 0, # 0
        jmp     1 + 2
        spl     @ dest
        mov     < dest , @ dest
        add     # 2 * 3 , dest
