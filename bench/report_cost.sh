#!/usr/bin/env bash
# What a report costs beside what it holds: `report` with 6 values over a run of FIELDS
# (default 100,000) against `stats` and `survey` of the same run, side by side, each the
# best of three; and a plot of a run of BIG (default 1,000,000) fields saved as SVG. Goals:
# the report within twice stats + survey and under 5 MB; the SVG under 200 ms and 2 MB.
# Usage: bench/report_cost.sh SMARTCAR_REPLAY SMARTCAR_RECORDS SMARTCAR_SAMPLE [FIELDS [BIG]]
set -euo pipefail
replay=$(realpath "$1")
records=$(realpath "$2")
sample=$(realpath "$3")
fields=${4:-100000}
big=${5:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$sample" --fields "$fields" --picture-size 32x24 --faults "$work/run" >/dev/null
"$sample" --fields "$big" --picture-size 8x6 "$work/big" >/dev/null

# The least of three wall times, in seconds.
best() {
    local least=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        least=$(echo "$end - $start" | bc -l | awk -v l="$least" '{ if (l == "" || $1 < l) print $1; else print l }')
    done
    printf '%.3f' "$least"
}
stats=$(best "$records" stats "$work/run/d")
survey=$(best "$records" survey "$work/run/d")
report=$(best "$records" report "$work/run/d" --values speed,p,b,k,sum,row_count \
    --output "$work/report.html")
printf '%-40s %s s\n' "stats, $fields fields" "$stats"
printf '%-40s %s s\n' "survey, $fields fields" "$survey"
printf '%-40s %s s (goal <= %s s)\n' "report, 6 values" "$report" \
    "$(echo "2 * ($stats + $survey)" | bc -l | xargs printf '%.3f')"
printf '%-40s %s bytes (goal <= 5 MB)\n' "report's size" "$(stat -c %s "$work/report.html")"
plot=$(best "$replay" --plot speed,p --lanes --output "$work/big.svg" "$work/big/d")
printf '%-40s %s s, %s bytes (goal <= 200 ms and 2 MB for the saving)\n' \
    "--plot of $big fields as SVG (whole run)" "$plot" "$(stat -c %s "$work/big.svg")"
