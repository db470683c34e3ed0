; Integer arithmetic: / truncates toward zero, % has the left operand's sign, comparisons and
; logic give 1 or 0, unary - + ! apply to the next primary.
;name arithmetic
        dat     #8000/9, #-7/2
        dat     #-7%2, #7%-2
        dat     #(2+3)*4, #-(2+3)
        dat     #3>2, #2>=3
        dat     #1&&0, #0||5
        dat     #!0, #!7
        dat     #2==2, #3!=3
        dat     #1<2, #2<=1
        dat     #+5, #--5
