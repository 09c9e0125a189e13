#!/usr/bin/env bash
# 分析 on a laptop's 1366 x 768 screen under openbox, read through AT-SPI: Ctrl+2 gives the
# panels the whole window, maximised as it was, with the strip and a plot on screen and no
# scroll bar anywhere; a click on the strip there is the field the design's readouts show
# on 回放 (Ctrl+1). Fails with a screenshot (SMARTCAR_SCREENSHOT, if set).
# Usage (inside dbus-run-session and xvfb-run -s "-screen 0 1366x768x24"):
#   analysis_page_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
read_window() { /usr/bin/python3 "$(dirname "$0")/atspi_window.py" "$@"; }
value() { read_window "$1" | cut -f2; }
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

"$sample" --fields 200 "$work/root" >/dev/null
start_program
sleep 1
[ -n "$(read_window showing:'scroll bar')" ] || fail "回放 on ${screen_w}x${screen_h} should scroll the form (is the check blind?)"

xdotool key ctrl+2
sleep 1.5
xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "分析 lost the window its maximised state"
read -r sx sy sw sh < <(read_window strip-box) || fail "no strip on the accessibility bus"
[ "$sw" -gt 1100 ] || fail "the strip is ${sw} wide on a ${screen_w} wide screen"
read -r px py pw ph < <(read_window box:曲线)
[ "$pw" -gt 700 ] && [ "$ph" -gt 150 ] || fail "the plot is ${pw}x${ph}"
[ $((py + ph)) -le "$screen_h" ] && [ $((px + pw)) -le "$screen_w" ] || fail "the plot reaches off the screen"
echo "分析: strip ${sw}x${sh} at $sx,$sy, plot ${pw}x${ph} at $px,$py"
bars=$(read_window showing:'scroll bar')
[ -z "$bars" ] || fail "scroll bars on 分析: $bars"

xdotool mousemove $((sx + 58 + (sw - 62) * 3 / 5)) $((sy + 8)) click 1
sleep 0.5
playhead=$(value 运行全程)
xdotool key ctrl+1
sleep 1
field=$(value 当前场数)
file=$(value 当前文件)
[ -n "$field" ] && [ "$field" != "?" ] || fail "no field shown on 回放 after the click on 分析"
[ "$field" -ge 100 ] && [ "$field" -le 140 ] || fail "the click showed field $field"
[ "$playhead" = "$field" ] || fail "the strip said $playhead, the readouts $field"
[ "$file" = "$(printf 'd:\\data\\%04d.txt' "$field")" ] || fail "the file shown is $file for field $field"
read -r bx by bw bh < <(read_window box:开始)
[ "$bw" -gt 0 ] || fail "开始 is not on 回放"
echo "a click on 分析 showed field $field ($file) on 回放"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
echo "1 passed, 0 failed"
