; Predefined names with the run's values (8000 cells, 800 tasks, 80000 cycles): CORESIZE,
; MAXPROCESSES, MAXCYCLES, MAXLENGTH, MINDISTANCE, VERSION, PSPACESIZE; coresize in lower case
; is an ordinary label.
;name predefined names
coresize dat    #CORESIZE-1, #CORESIZE/9
        dat     #MAXCYCLES/10, #MAXLENGTH
        dat     #MINDISTANCE, #VERSION
        dat     #PSPACESIZE, #CORESIZE/PSPACESIZE
        dat     #MAXPROCESSES, #CORESIZE/MAXPROCESSES
        jmp     coresize
