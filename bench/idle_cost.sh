#!/usr/bin/env bash
# The program idle (polls and clock running, nothing playing) under Xvfb: the share of one
# core it uses over a number of seconds, and how often it wakes up (voluntary context
# switches of all its threads, each one a sleep after a wake-up). Goals: at most 0.3 % of
# a core and at most 15 wake-ups a second.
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
    wakeups() { cat /proc/$pid/task/*/status | awk "/^voluntary_ctxt_switches/ { n += \$2 } END { print n }"; }
    before=$(cpu); woken=$(wakeups)
    sleep "$1"
    after=$(cpu); woke=$(wakeups)
    kill $pid
    awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$1" -v w0="$woken" -v w1="$woke" \
        "BEGIN { printf \"idle: %.2f %% of one core, %.1f wake-ups a second, over %d s\n\", (a - b) / t / s * 100, (w1 - w0) / s, s }"
' "$replay" "$seconds"
