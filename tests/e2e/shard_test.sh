#!/bin/bash
# A tournament split into three shards run by GNU parallel: the shards' csv rows together are the
# rows of the whole run, and korvex --rank of them prints the whole run's ranking.
# Usage: shard_test.sh KORVEX EXAMPLES_FOLDER. Exit 77 (skipped) without GNU parallel.
set -euo pipefail
korvex=$1
examples=$2
if ! parallel --version 2>/dev/null | grep -q 'GNU parallel'; then
    echo "GNU parallel is not installed: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run=(--tournament -r 20 --seed 4242 -j 2 "$examples")

"$korvex" "${run[@]}" > whole.txt
"$korvex" "${run[@]}" --format csv > whole.csv
parallel --will-cite "$korvex" "${run[@]}" --shard {}/3 -o shard{}.csv ::: 0 1 2
"$korvex" --rank shard0.csv shard1.csv shard2.csv > merged.txt

fail=0
# Every row once: the shards' rows sorted are the whole run's rows sorted.
if ! diff <(tail -n +2 whole.csv | sort) <(tail -q -n +2 shard*.csv | sort); then
    echo "the shards' rows differ from the whole run's"; fail=1
fi
# Each shard holds its own pairs: pair p in shard p mod 3, in the order of the whole run.
for k in 0 1 2; do
    if ! diff <(tail -n +2 whole.csv | awk -v k=$k '(NR - 1) % 3 == k') <(tail -n +2 shard$k.csv); then
        echo "shard $k holds other pairs"; fail=1
    fi
done
if ! diff whole.txt merged.txt; then
    echo "the merged ranking differs from the whole run's"; fail=1
fi
[ "$(wc -l < whole.txt)" -gt 5 ] || { echo "too few warriors ranked"; cat whole.txt; fail=1; }
exit $fail
