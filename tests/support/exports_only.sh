#!/bin/sh
# Fails unless the shared object FILE defines exactly the dynamic symbols given (nm -D).
# Usage: exports_only.sh NM FILE SYMBOL...
nm=$1
file=$2
shift 2
exported=$("$nm" -D --defined-only "$file" | awk '{ print $NF }' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$exported" != "$expected" ]; then
    echo "$file exports:"
    echo "$exported"
    echo "instead of:"
    echo "$expected"
    exit 1
fi
