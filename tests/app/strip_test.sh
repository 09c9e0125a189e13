#!/usr/bin/env bash
# The strip of the run on a 1920 x 1080 screen under openbox, read through AT-SPI as a
# screen reader reads it: it is shown, a click on it shows that field in the readouts (and
# the strip says the same field), → steps on one field. Fails with a screenshot
# (SMARTCAR_SCREENSHOT, if set).
# Usage (inside dbus-run-session and xvfb-run -s "-screen 0 1920x1080x24"):
#   strip_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
read_window() { /usr/bin/python3 "$(dirname "$0")/atspi_window.py" "$@"; }
value() { read_window "$1" | cut -f2; }

"$sample" --fields 200 "$work/root" >/dev/null
start_program
sleep 1

read -r sx sy sw sh < <(read_window strip-box) || fail "no strip on the accessibility bus"
[ "$sw" -gt 1000 ] || fail "the strip is ${sw} wide on a 1920 wide screen"
echo "strip shown: ${sw}x${sh} at $sx,$sy"
# The middle of the records lane, three fifths of the way along the plot.
xdotool mousemove $((sx + 58 + (sw - 62) * 3 / 5)) $((sy + 8)) click 1
sleep 0.5
field=$(value 当前场数)
playhead=$(value 运行全程)
file=$(value 当前文件)
[ -n "$field" ] && [ "$field" != "?" ] || fail "no field shown after the click"
[ "$field" -ge 100 ] && [ "$field" -le 140 ] || fail "the click showed field $field"
[ "$playhead" = "$field" ] || fail "the strip says $playhead, the readouts $field"
[ "$file" = "$(printf 'd:\\data\\%04d.txt' "$field")" ] || fail "the file shown is $file for field $field"
echo "a click showed field $field ($file)"
xdotool key Right
sleep 0.3
next=$(value 当前场数)
[ "$next" = "$((field + 1))" ] || fail "→ showed $next after $field"
echo "→ stepped on to field $next"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
echo "1 passed, 0 failed"
