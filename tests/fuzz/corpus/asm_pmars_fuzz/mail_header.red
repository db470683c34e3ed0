header junk
;redcode-88
;name Foo bar
start mov 0,1
end start
sig here
