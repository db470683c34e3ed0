#!/bin/bash
# The cost of a hill's push against a benchmark of the same warriors: a hill of 40 members (the
# warriors of examples/bench, then variants of them with other steps), and a challenger pushed
# into a fresh copy of it, timed beside `korvex --bench CHALLENGER <the 40>` (-r 100, every
# thread). Prints the median of each over the runs and their ratio.
#   bench/hill_push.sh [KORVEX] [RUNS]     (default build/korvex, 7 runs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
korvex=${1:-$here/build/korvex}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 40 warriors: the eleven of the benchmark set, then copies of those with a step, the step moved.
mkdir "$work/field"
cp "$here"/examples/bench/*.red "$work/field/"
count=$(ls "$work/field" | wc -l)
shift_by=1
while [ "$count" -lt 40 ]; do
    for source in "$here"/examples/bench/*.red; do
        [ "$count" -lt 40 ] || break
        grep -q '^step *EQU' "$source" || continue
        name=$(basename "$source" .red)
        step=$(sed -n 's/^step *EQU *\([0-9]*\).*/\1/p' "$source")
        sed "s/^step *EQU *[0-9]*/step    EQU  $((step + 2 * shift_by))/" "$source" \
            > "$work/field/${name}_$shift_by.red"
        count=$((count + 1))
    done
    shift_by=$((shift_by + 1))
done
sed 's/^step *EQU *[0-9]*/step    EQU  5/' "$here/examples/pebble.red" > "$work/challenger.red"

"$korvex" --hill "$work/hill.db" --size 0 -r 100 --seed 1 --push "$work/field" > /dev/null
members=$("$korvex" --hill "$work/hill.db" --format csv | tail -n +2 | wc -l)
echo "hill of $count members ($members pairs), challenger $work/challenger.red"

seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N); echo "$end - $start" | bc; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
push_times=() bench_times=()
for _ in $(seq "$runs"); do
    # The hill and its log (the log's index is rebuilt from it).
    cp "$work/hill.db" "$work/copy.db"
    if [ -e "$work/hill.db-wal" ]; then cp "$work/hill.db-wal" "$work/copy.db-wal"; fi
    push_times+=("$(seconds "$korvex" --hill "$work/copy.db" --push "$work/challenger.red")")
    bench_times+=("$(seconds "$korvex" --bench -r 100 "$work/challenger.red" "$work/field")")
    rm -f "$work/copy.db" "$work/copy.db-wal" "$work/copy.db-shm"
done
push=$(printf '%s\n' "${push_times[@]}" | median)
bench=$(printf '%s\n' "${bench_times[@]}" | median)
echo "push  $push s (median of $runs)"
echo "bench $bench s (median of $runs)"
echo "ratio $(echo "scale=3; $push / $bench" | bc)"
