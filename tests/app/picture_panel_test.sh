#!/usr/bin/env bash
# 图像 on a 1920 x 1080 screen under openbox, read through AT-SPI as a screen reader reads
# it: Ctrl+I shows it docked, a click on the strip's picture lane shows that field's picture in it
# (its field in the picture's description), and the pointer on the picture gives its pixel
# and grey level. Fails with a screenshot (SMARTCAR_SCREENSHOT, if set).
# Usage (inside dbus-run-session and xvfb-run -s "-screen 0 1920x1080x24"):
#   picture_panel_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
read_window() { /usr/bin/python3 "$(dirname "$0")/atspi_window.py" "$@"; }

"$sample" --fields 200 "$work/root" >/dev/null
start_program
sleep 1
xdotool key ctrl+i
sleep 1
read -r px py pw ph < <(read_window box:图像) || fail "no picture view on the bus"
[ "$pw" != "?" ] && [ "$pw" -gt 200 ] || fail "图像 is not shown after Ctrl+I (${pw:-?} wide)"
# Beside the whole form there is room: it docks, no window of its own.
for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
    case "$(xdotool getwindowname "$id")" in
    图像*) fail "图像 opened as a window of its own with room to dock" ;;
    esac
done
read -r sx sy sw sh < <(read_window strip-box) || fail "no strip on the accessibility bus"
# The pictures lane, under the records lane, half way along.
xdotool mousemove $((sx + 58 + (sw - 62) / 2)) $((sy + 22)) click 1
sleep 0.8
xdotool mousemove $((px + pw / 2)) $((py + ph / 2))
sleep 0.2
xdotool mousemove $((px + pw / 2 + 2)) $((py + ph / 2 + 1))
sleep 0.5
described=$(read_window "desc:filler:图像" | cut -f2)
echo "the picture says: $described"
case "$described" in
*第*场*d:\\image\\*.bmp*灰度*) ;;
*) fail "the picture's description names no field and grey level: $described" ;;
esac
field=$(echo "$described" | sed -n 's/.*第 \([0-9]*\) 场.*/\1/p')
[ "$field" -ge 80 ] && [ "$field" -le 120 ] || fail "the click showed picture $field"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
echo "1 passed, 0 failed"
