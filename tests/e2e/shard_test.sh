#!/bin/bash
# A tournament split into three shards run by GNU parallel: the shards' csv rows together are the
# rows of the whole run, and korvex --rank of them, in any order, prints the whole run's ranking;
# a shard given twice is refused, and a missing one gives the ranking with status 1 and a note.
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
# Any order of the shards, and the whole run's own csv, rank the same.
for order in "2 0 1" "1 2 0"; do
    files=()
    for k in $order; do files+=("shard$k.csv"); done
    if ! "$korvex" --rank "${files[@]}" | diff whole.txt -; then
        echo "the shards in the order $order rank otherwise"; fail=1
    fi
done
if ! "$korvex" --rank whole.csv | diff whole.txt -; then
    echo "the whole run's csv ranks otherwise"; fail=1
fi
# A shard twice: refused, naming both places of its first row, nothing on standard output.
status=0
"$korvex" --rank shard0.csv shard1.csv shard0.csv shard2.csv > twice.txt 2> twice.err || status=$?
expected="korvex: shard0.csv line 2: '$(sed -n 2p shard0.csv | cut -d, -f1)' against"
if [ $status -ne 1 ] || [ -s twice.txt ] || ! grep -q "^$expected .* again: first at shard0.csv line 2\$" twice.err; then
    echo "a shard twice: status $status"; cat twice.txt twice.err; fail=1
fi
# A shard missing: the ranking of the rest, and how many pairs it holds of how many.
status=0
"$korvex" --rank shard0.csv shard2.csv > missing.txt 2> missing.err || status=$?
pairs=$(($(wc -l < whole.csv) - 1))
held=$(($(wc -l < shard0.csv) + $(wc -l < shard2.csv) - 2))
if [ $status -ne 1 ] || ! grep -q '^rank' missing.txt ||
    [ "$(cat missing.err)" != "korvex: incomplete: $held of $pairs pairs" ]; then
    echo "a shard missing: status $status"; cat missing.txt missing.err; fail=1
fi
[ "$(wc -l < whole.txt)" -gt 5 ] || { echo "too few warriors ranked"; cat whole.txt; fail=1; }
exit $fail
