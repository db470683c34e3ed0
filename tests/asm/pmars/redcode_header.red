From: player@example.invalid
Subject: my warrior (this mail header is not Redcode: ???)

;redcode-88
; A ;redcode line discards every line before it (the mail header above); a second one ends
; the source.
;name redcode header
        mov     0, 1
        jmp     -1
;redcode
        dat     #1, #1
