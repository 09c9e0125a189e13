#!/usr/bin/env bash
# A panel floated on its own comes back in front of the window at the next start, under
# openbox: 统计 is opened and floated (its float button), the program ended with
# Esc and started again; the panel's window must stack above the main window.
# Usage (inside dbus-run-session and xvfb-run -s "-screen 0 1920x1080x24"):
#   floating_panel_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
read_window() { /usr/bin/python3 "$(dirname "$0")/atspi_window.py" "$@"; }

"$sample" --fields 50 "$work/root" >/dev/null
start_program
xdotool key alt+v sleep 0.3 key t sleep 1
read -r px py pw ph < <(read_window "box:统计/Float") || fail "no 统计 panel"
[ "$px" != "?" ] || fail "no 统计 panel"
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
sleep 1
xdotool key Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Esc did not end the program"

start_program
sleep 1.5
panel=""
for id in $(xdotool search --pid "$pid" --name '统计' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id")" = "统计" ] && panel=$id
done
[ -n "$panel" ] || fail "统计 did not come back floating"
# The stacking order, bottom to top, of the window manager's client windows.
order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
index_of() {
    local i=0
    for w in $order; do
        [ $((w)) -eq $(($1)) ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo -1
}
main_at=$(index_of "$main")
panel_at=$(index_of "$panel")
echo "stacking: main window at $main_at, 统计 at $panel_at"
[ "$panel_at" -gt "$main_at" ] || fail "统计 came back behind the window"
if [ -n "${SMARTCAR_SCREENSHOT:-}" ]; then import -window root "$SMARTCAR_SCREENSHOT"; fi
echo "1 passed, 0 failed"
