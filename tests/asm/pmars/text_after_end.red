; Everything after END is ignored, even text that is not Redcode (a mail signature).
;name text after end
        mov     0, 1
        end
mov 0, 1
-- 
Best regards, ??? @@@ {}
dat 5, 5, 5
