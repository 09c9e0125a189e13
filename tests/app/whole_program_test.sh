#!/usr/bin/env bash
# Starts the real program on a generated run given on its command line, under an X
# server, checks its window, starts the playback by clicking 开始, checks that the readouts
# change on screen, and ends it with Esc pressed straight after that click.
# Usage (inside xvfb-run): whole_program_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
replay=$1
sample=$2
unset QT_QPA_PLATFORM  # the real X platform, not the offscreen one the widget tests use

work=$(mktemp -d)
# Settings of its own, so that no layout remembered elsewhere changes what is seen.
export XDG_CONFIG_HOME="$work/config"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$sample" --fields 40 "$work/root" >/dev/null

# The run is given on the command line; the drive root points elsewhere, so the readouts
# can only change if the program reads the folder it was given.
# Once in a while the X server xvfb-run started refuses the first connection; a program
# that could not connect is started again once, anything else fails the test.
window=""
for attempt in 1 2; do
    SMARTCAR_DRIVE_ROOT="$work/elsewhere" "$replay" "$work/root/d" >"$work/log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --name '智能小车数据分析程序' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] && break
    grep -q 'could not connect to display' "$work/log" || break
    echo "the X server refused the program (attempt $attempt)"
    cat "$work/log"
    sleep 1
done
[ -n "$window" ] || { echo "FAIL: no window"; cat "$work/log"; exit 1; }
caption=$(xdotool getwindowname "$window")
[ "$caption" = "智能小车数据分析程序" ] || { echo "FAIL: caption '$caption'"; exit 1; }
echo "window caption: $caption"
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y of the client area
# The design's content sits below the menu bar: find the top edge of the track chart's
# border (the content's 8, 8) and take the content's origin from it.
edge=$(import -window root -crop "1x120+$((X + 500))+$Y" txt:- |
    awk -F'[,:]' '/#000000/ && !found { print $2; found = 1 }')
[ -n "$edge" ] || { echo "FAIL: no chart border found"; exit 1; }
Y=$((Y + edge - 8))
echo "content origin: $X,$Y"
readouts() { import -window root -crop "420x230+$((X + 340))+$((Y + 480))" "$1"; }
readouts "$work/before.png"

# Type a count of 20 fields into 请输入场数, then click 开始.
xdotool mousemove $((X + 8 + 16 + 60)) $((Y + 616 + 24 + 10)) click 1
xdotool key ctrl+a
xdotool type --delay 20 "20"
xdotool mousemove $((X + 8 + 37)) $((Y + 480 + 12)) click 1
sleep 2
readouts "$work/after.png"
import -window root "${SMARTCAR_SCREENSHOT:-/dev/null}" 2>/dev/null || true
if cmp -s "$work/before.png" "$work/after.png"; then
    echo "FAIL: the readouts did not change after 开始"
    exit 1
fi
echo "readouts changed after 开始"

# 开始 disabled itself under the mouse click; the focus stays with the window, not with the
# raw-data memo (which would keep Esc), so Esc right away ends the program.
xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    import -window root /tmp/esc-fail.png; echo "FAIL: Esc did not end the program"
    exit 1
fi
set +e
wait "$pid"
code=$?
set -e
[ "$code" -eq 0 ] || { echo "FAIL: exit code $code"; cat "$work/log"; exit 1; }
echo "1 passed, 0 failed"
