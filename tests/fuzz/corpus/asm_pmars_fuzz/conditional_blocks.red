for 0
garbage here ???
rof
for CORESIZE==8000
dat #1
rof
for CORESIZE==800
dat #2
rof
