; Conditional blocks: a comparison gives 1 or 0, so FOR CORESIZE==8000 keeps its body once and
; FOR CORESIZE==800 drops it.
;name for conditional
        for     CORESIZE==8000
        dat     #8000, #1
        rof
        for     CORESIZE==800
        dat     #800, #1
        rof
        for     CORESIZE!=8000 || MAXLENGTH<100
        dat     #0, #0
        rof
        for     CORESIZE>=4000 && MAXLENGTH==100
        mov     0, 1
        rof
