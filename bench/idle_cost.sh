#!/usr/bin/env bash
# The program idle (polls and clock running, nothing playing) under Xvfb: the share of one
# core it uses over a number of seconds. Goal: under 2 %.
# Usage: bench/idle_cost.sh SMARTCAR_REPLAY [SECONDS]
set -euo pipefail
replay=$1
seconds=${2:-30}
xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
    "$0" >/dev/null 2>&1 &
    pid=$!
    sleep 3
    ticks=$(getconf CLK_TCK)
    cpu() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    before=$(cpu)
    sleep "$1"
    after=$(cpu)
    kill $pid
    awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$1" \
        "BEGIN { printf \"idle: %.2f %% of one core over %d s\n\", (a - b) / t / s * 100, s }"
' "$replay" "$seconds"
