;redcode-88
;name Folded Sheet
;author korvex tests
; A paper in the hills' style: copies itself backwards DEST cells on, starts the copy with SPL
; and moves on; its length is the label on the END line minus its first label.
DEST    equ     2667
LEN     equ     last-count-1
;assert CORESIZE==8000
count   dat     #0, #0
boot    mov     #LEN, count
copy    mov     @count, <to
        djn     copy, count
        spl     @to
        add     #DEST, to
        jmz     boot, count
to      dat     #0, #DEST
last    end     boot
