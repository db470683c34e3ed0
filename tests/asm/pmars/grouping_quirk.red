; The hills' grouping: after a binary operator, an operand, then an operator of higher
; precedence, the right operand runs over the following operators of at least the first one's
; precedence: a-b*c+d is a-(b*c+d), a*b-c*d+e is a*b-(c*d+e); a-b-c and a-b*c are as usual.
;name grouping quirk
        dat     #10-2*3+1, #10-2*3-1
        dat     #2*3-4*2+1, #10-2-3
        dat     #10-2*3, #20/2-3*2+4
        dat     #100-10*2+5*2, #7-12/4+1
