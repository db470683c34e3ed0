; drip: a decrement stream. Tasks split off by SPL 0 pile up on one DJN
; that wears down the B-fields of the cells below the warrior, one cell per
; task turn, so the pointers and counters of an enemy there go wrong.
ptr     DAT  #0
start   SPL  0
        DJN  0, <ptr
        END  start
