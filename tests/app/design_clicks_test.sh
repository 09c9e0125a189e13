#!/usr/bin/env bash
# The design's controls clicked at the design's places, as a user clicks them, on a screen
# where the strip below the form could squeeze it: the count typed into 请输入场数, 开始,
# 暂停, the speed chart filling, 向前 stepping back by 重放's 5, Esc ending the program. What
# each click did is read back through AT-SPI, so a click that landed on anything else (a
# panel over the form, a scrolled form) fails. Fails with a screenshot (SMARTCAR_SCREENSHOT).
# Usage (inside dbus-run-session and xvfb-run): design_clicks_test.sh wm|bare SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
mode=$1
shift
[ "$mode" = bare ] && bare=1
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
value() { /usr/bin/python3 "$(dirname "$0")/atspi_window.py" "$1" | cut -f2; }

"$sample" --fields 200 "$work/root" >/dev/null
start_program
sleep 3  # the window's first seconds, while it decides what shows below the form

# The client area, and in it the content's origin: the top edge of the track chart's
# border is the content's 8, 8.
eval "$(xdotool getwindowgeometry --shell "$main")"
edge=$(import -window root -crop "1x120+$((X + 500))+$Y" txt:- |
    awk -F'[,:]' '/#000000/ && !found { print $2; found = 1 }')
[ -n "$edge" ] || fail "no chart border found"
Y=$((Y + edge - 8))
at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
chart="864x145+$((X + 8))+$((Y + 336))"  # Chart1

import -window root -crop "$chart" "$work/chart0.png"
at $((8 + 16 + 60)) $((616 + 24 + 10))  # 请输入场数
xdotool key ctrl+a
xdotool type --delay 20 "150"
sleep 0.3
[ "$(value 请输入场数)" = 150 ] || fail "the count typed at 请输入场数 reads '$(value 请输入场数)'"
at $((8 + 37)) $((480 + 12))  # 开始
sleep 1.5
at $((96 + 37)) $((512 + 12))  # 暂停
sleep 0.5
paused=$(value 当前场数)
[ -n "$paused" ] && [ "$paused" -gt 0 ] || fail "开始 showed no field ('$paused')"
sleep 0.6
[ "$(value 当前场数)" = "$paused" ] || fail "暂停 did not pause ($paused, then $(value 当前场数))"
echo "开始 played to field $paused, 暂停 held it"
import -window root -crop "$chart" "$work/chart1.png"
cmp -s "$work/chart0.png" "$work/chart1.png" && fail "the speed chart stayed empty"
at $((176 + 6 + 37)) $((608 + 48 + 12))  # 向前, in 重放
sleep 0.8
[ "$(value 当前场数)" = $((paused - 5)) ] || fail "向前 showed field $(value 当前场数) after $paused"
echo "向前 stepped back to field $((paused - 5))"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Esc did not end the program"
pid=""
echo "1 passed, 0 failed"
