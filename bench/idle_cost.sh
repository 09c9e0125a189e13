#!/usr/bin/env bash
# The program idle (polls and clock running, nothing playing) under Xvfb and openbox, on a
# sample run with every panel shown (运行全程, 书签, 曲线, 统计): the share of one core it
# uses over a number of seconds, and how often it wakes up (voluntary context switches of
# all its threads, each one a sleep after a wake-up). Goals: at most 0.3 % of a core and at
# most 15 wake-ups a second.
# Usage: bench/idle_cost.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE [SECONDS]
set -euo pipefail
replay=$1
sample=$2
seconds=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sample" --fields 1000 "$work/root" >/dev/null
XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    unset QT_QPA_PLATFORM
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    sleep 1
    "$0" "$2/root/d" >/dev/null 2>&1 &
    pid=$!
    sleep 4
    # Every panel shown, through the 查看 menu as a user opens them; the strip is shown on
    # this screen already.
    for key in b c t; do xdotool key alt+v sleep 0.3 key "$key" sleep 0.5; done
    sleep 3
    ticks=$(getconf CLK_TCK)
    cpu() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    wakeups() { cat /proc/$pid/task/*/status | awk "/^voluntary_ctxt_switches/ { n += \$2 } END { print n }"; }
    before=$(cpu); woken=$(wakeups)
    sleep "$1"
    after=$(cpu); woke=$(wakeups)
    import -window root "$2/panels.png"
    kill $pid $wm
    awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$1" -v w0="$woken" -v w1="$woke" \
        "BEGIN { printf \"idle: %.2f %% of one core, %.1f wake-ups a second, over %d s\n\", (a - b) / t / s * 100, (w1 - w0) / s, s }"
    [ -n "${SMARTCAR_SCREENSHOT:-}" ] && cp "$2/panels.png" "$SMARTCAR_SCREENSHOT" || true
' "$replay" "$seconds" "$work"
