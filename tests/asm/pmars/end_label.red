; END with a label: its index; a label on the END line itself names the instruction count.
;name end label
first   dat     #0, #0
go      mov     first, count
        jmp     go
count   end     go
