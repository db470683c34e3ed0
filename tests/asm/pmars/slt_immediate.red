; SLT takes any modes, an immediate B among them: SLT x, #10.
;name slt immediate
x       dat     #0, #0
        slt     x, #10
        slt     #3, x
        slt     @x, <x
        jmp     x
