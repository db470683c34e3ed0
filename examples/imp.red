; imp: the smallest warrior. It copies itself one cell ahead and then runs
; the copy, crawling through the core for ever. It hardly ever kills,
; but it is hard to kill.
        MOV 0, 1
