; Every operand is reduced modulo CORESIZE from the full 64-bit value: #425897 is #1897.
;name reduce mod core
        dat     #425897, #-1
        dat     #4294967297, #-4294967297
        dat     #100000*100000, #2147483647+1
        dat     #3000000000/7, #8000
        jmp     16001
