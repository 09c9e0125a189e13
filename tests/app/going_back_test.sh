#!/usr/bin/env bash
# Going back while the design's playback plays, on a 1600 x 1000 screen under openbox:
# 请输入场数 300, 开始, then 跳到场 (Ctrl+G) 1800, 1700 and 1434. Every step after them
# shows its field and none fails: no error box opens, the readouts go on from the last
# field gone to. Fails with a screenshot (SMARTCAR_SCREENSHOT, if set).
# Usage (inside dbus-run-session and xvfb-run -s "-screen 0 1600x1000x24"):
#   going_back_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
read_window() { /usr/bin/python3 "$(dirname "$0")/atspi_window.py" "$@"; }
value() { read_window "$1" | cut -f2; }
click_on() {
    local x y w h
    read -r x y w h < <(read_window "box:$1")
    [ "$w" != "?" ] || fail "no $1 on the accessibility bus"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
# Windows of the program other than its main window (an error box, a dialog left open).
others() {
    for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
        [ "$id" = "$main" ] || xdotool getwindowname "$id"
    done
}

"$sample" --fields 3000 "$work/root" >/dev/null
start_program
sleep 2
click_on 请输入场数
xdotool key ctrl+a
xdotool type --delay 50 300
click_on 开始
# Past the first 50 fields, from where the speed chart's real-time window follows the field.
sleep 9
for field in 1800 1700 1434; do
    xdotool key ctrl+g
    sleep 0.7
    xdotool key ctrl+a
    xdotool type --delay 50 "$field"
    xdotool key Return
    sleep 0.5
done
sleep 2
open=$(others)
[ -z "$open" ] || fail "a window opened while playing on from 1434: $open"
shown=$(value 当前场数)
[ "$shown" != "?" ] && [ "$shown" -gt 1434 ] && [ "$shown" -lt 1700 ] ||
    fail "the playback shows field $shown after going to 1434"
echo "played on from 1434 to $shown, no failure"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
echo "1 passed, 0 failed"
