#!/usr/bin/env bash
# What a narrow range of a long run costs on the command line: --plot and stats over 101
# fields in the middle of a run of FIELDS (default 1,000,000), beside the same 101 fields
# as a run of their own. Goal: the long run's figures close to the short one's (the cost
# follows the range, not the run). Prints wall time and peak memory of each.
# Usage: bench/range_cost.sh SMARTCAR_REPLAY SMARTCAR_RECORDS SMARTCAR_SAMPLE [FIELDS]
set -euo pipefail
replay=$(realpath "$1")
records=$(realpath "$2")
sample=$(realpath "$3")
fields=${4:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$sample" --fields "$fields" --picture-size 8x6 "$work/long" >/dev/null
"$sample" --fields 101 --picture-size 8x6 "$work/short" >/dev/null
middle=$((fields / 2))

measure() {
    local what=$1
    shift
    /usr/bin/time -f "%e s %M KB" -o "$work/time" "$@" >/dev/null 2>&1 || true
    printf '%-44s %s\n' "$what" "$(cat "$work/time")"
}
measure "--plot speed, 101 of $fields fields" \
    "$replay" --plot speed --from "$middle" --to $((middle + 100)) --output "$work/long.png" \
    "$work/long/d"
measure "--plot speed, a run of 101 fields" \
    "$replay" --plot speed --output "$work/short.png" "$work/short/d"
measure "stats, 101 of $fields fields" \
    "$records" stats "$work/long/d" --from "$middle" --to $((middle + 100))
measure "stats, a run of 101 fields" "$records" stats "$work/short/d"
