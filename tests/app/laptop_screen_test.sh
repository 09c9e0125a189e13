#!/usr/bin/env bash
# The window on a laptop's 1366 x 768 screen under openbox: it opens maximised; restored
# (a double click on its title bar, as a user does), its whole frame, status bar included,
# stays on the screen; 图像 opens beside it as a window of its own. Fails with a
# screenshot (SMARTCAR_SCREENSHOT, if set).
# Usage (inside xvfb-run -s "-screen 0 1366x768x24"): laptop_screen_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

"$sample" --fields 20 "$work/root" >/dev/null
start_program

# The client area's place and size as the X server has them.
client_geometry() {
    eval "$(xwininfo -id "$main" | awk -F: '
        /Absolute upper-left X/ { print "X=" $2+0 } /Absolute upper-left Y/ { print "Y=" $2+0 }
        /Width/ { print "WIDTH=" $2+0 } /Height/ { print "HEIGHT=" $2+0 }')"
}

# Restore: a double click on the title bar, just above the client area.
client_geometry
echo "maximised: client ${WIDTH}x${HEIGHT} at $X,$Y"
xdotool mousemove $((X + 200)) $((Y - 8)) sleep 0.2 click 1 sleep 0.1 click 1
for _ in $(seq 50); do
    xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || break
    sleep 0.1
done
xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED_HORZ && fail "the double click did not restore the window"
# The window is placed once its restored frame is known: waited for, up to 5 s.
frame_fits() {
    client_geometry
    read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS | awk -F' = ' '{ gsub(",", "", $2); print $2 }')
    [ $((Y - top)) -ge 0 ] && [ $((Y + HEIGHT + bottom)) -le "$screen_h" ] &&
        [ $((X - left)) -ge 0 ] && [ $((X + WIDTH + right)) -le "$screen_w" ]
}
for _ in $(seq 50); do
    frame_fits && break
    sleep 0.1
done
sleep 0.5  # and it stays so
frame_fits || true
echo "restored: client ${WIDTH}x${HEIGHT} at $X,$Y, frame $left $right $top $bottom, screen ${screen_w}x${screen_h}"
[ $((Y - top)) -ge 0 ] || fail "the title bar is above the screen"
[ $((Y + HEIGHT + bottom)) -le "$screen_h" ] || fail "the frame reaches below the screen ($((Y + HEIGHT + bottom)) > $screen_h)"
[ $((X - left)) -ge 0 ] && [ $((X + WIDTH + right)) -le "$screen_w" ] || fail "the frame is wider than the screen"

# 图像 has no room beside the form here: it opens as a window of its own and leaves the
# window's client area as it was.
width_before=$WIDTH
xdotool key ctrl+i
panel=""
for _ in $(seq 30); do
    for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
        case "$(xdotool getwindowname "$id")" in 图像*) panel=$id ;; esac
    done
    [ -n "$panel" ] && break
    sleep 0.1
done
[ -n "$panel" ] || fail "图像 did not open as a window of its own on a ${screen_w}-wide screen"
client_geometry
[ "$WIDTH" -eq "$width_before" ] || fail "opening 图像 changed the client area from $width_before to $WIDTH wide"
eval "$(xwininfo -id "$panel" | awk -F: '/Absolute upper-left X/ { print "PX=" $2+0 } /Width/ { print "PW=" $2+0 }')"
[ "$PX" -ge 0 ] && [ $((PX + PW)) -le "$screen_w" ] || fail "图像 reaches off the screen ($PX + $PW)"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
echo "2 passed, 0 failed"
