top mov bomb, @ptr
 add #CORESIZE/4, ptr
 jmp top
ptr dat #0
bomb dat #0
 end top
