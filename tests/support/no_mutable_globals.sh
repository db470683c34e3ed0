#!/bin/sh
# Fails when a library given holds a mutable object outside functions: a data or bss symbol
# (nm's b, B, d, D). Constant tables are read-only (r, R); a static inside a function (its name
# holds ")::") and its guard variable are the function's own.
nm=$1
shift
found=$("$nm" -C --defined-only "$@" | grep -E '^[0-9a-f]* [bBdD] ' | grep -v -e 'guard variable for ' -e ')::')
if [ -n "$found" ]; then
    echo "mutable objects outside functions:"
    echo "$found"
    exit 1
fi
