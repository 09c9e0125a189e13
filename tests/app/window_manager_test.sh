#!/usr/bin/env bash
# The real program as a user meets it: under openbox on an X server. The window opens
# maximised; the menu bar works by keyboard (Alt+F, then O); the folder dialog opens over
# the window and Esc cancels it; a bad record's error box is modal over the window, has the
# focus, and Enter closes it; Esc ends the program with exit status 0, straight after a
# mouse click on 开始 too. Each check fails with a screenshot (SMARTCAR_SCREENSHOT, if set).
# Usage (inside xvfb-run): window_manager_test.sh SMARTCAR_REPLAY SMARTCAR_SAMPLE
set -euo pipefail
# shellcheck source=openbox_session.sh
source "$(dirname "$0")/openbox_session.sh"

"$sample" --fields 40 "$work/root" >/dev/null
printf 'not a record\r\n' >"$work/root/d/data/0002.txt"  # the second field fails

# Waits for a window of the program that is transient for another (a dialog or a box)
# and whose name starts with $1, prints its id.
wait_dialog() {
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
            [ "$id" = "$main" ] && continue
            xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' || continue
            [[ $(xdotool getwindowname "$id") == "$1"* ]] && { echo "$id"; return; }
        done
        sleep 0.1
    done
}
# Waits until window $1 is gone; fails with $2 otherwise.
wait_gone() {
    for _ in $(seq 50); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'Normal' || return 0
        sleep 0.1
    done
    fail "$2"
}
# The program's dialog over the main window: transient for it, modal, and focused.
check_modal() {
    xprop -id "$1" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" ||
        fail "$2 is not transient for the main window: $(xprop -id "$1" WM_TRANSIENT_FOR)"
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "$2 is not modal"
    for _ in $(seq 30); do
        [ "$(xdotool getactivewindow)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2 does not have the focus"
}
ends_with_esc() {
    xdotool key Escape
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "Esc did not end the program ($1)"
    set +e
    wait "$pid"
    local code=$?
    set -e
    pid=""
    [ "$code" -eq 0 ] || fail "exit status $code ($1)"
    echo "Esc ended the program with exit status 0 ($1)"
}
# Clicks the content's (x, y): the content lies below the menu bar, whose height is taken
# from the top edge of the track chart's border (the content's 8, 8).
content_origin() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    local edge
    edge=$(import -window root -crop "1x120+$((X + 500))+$Y" txt:- |
        awk -F'[,:]' '/#000000/ && !found { print $2; found = 1 }')
    [ -n "$edge" ] || fail "no chart border found"
    CX=$X
    CY=$((Y + edge - 8))
}
click_content() { xdotool mousemove $((CX + $1)) $((CY + $2)) click 1; }

# --- First start: maximised, the menu by keyboard, the folder dialog, the error box.
start_program
state=$(xprop -id "$main" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
    fail "the window is not maximised: $state"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" -ge 1500 ] || fail "a maximised window $WIDTH wide on a 1600 wide screen"
echo "window opens maximised (${WIDTH}x${HEIGHT})"
content_origin

xdotool windowactivate --sync "$main" key alt+f
sleep 0.5
xdotool key o
dialog=$(wait_dialog '打开运行：')
[ -n "$dialog" ] || fail "Alt+F, O did not open the folder dialog"
echo "Alt+F, O opened the folder dialog"
check_modal "$dialog" "the folder dialog"
xdotool key Escape
wait_gone "$dialog" "Esc did not close the folder dialog"
kill -0 "$pid" || fail "the program ended with the dialog"
echo "Esc cancelled the folder dialog"

# Count 20 into 请输入场数, then 开始: the second field's record fails.
click_content 84 650
xdotool key ctrl+a
xdotool type --delay 20 "20"
click_content 45 492
box=$(wait_dialog "")
[ -n "$box" ] || fail "no error box for the bad record"
check_modal "$box" "the error box"
echo "the error box is modal over the window and has the focus"
xdotool key Return
wait_gone "$box" "Enter did not close the error box"
echo "Enter closed the error box"
sleep 0.3
ends_with_esc "after the error box"

# --- Second start: Esc straight after a mouse click on 开始.
printf '%s' "$(cat "$work/root/d/data/0003.txt")" >"$work/root/d/data/0002.txt"
start_program
content_origin
click_content 45 492
sleep 0.2
ends_with_esc "straight after a click on 开始"
echo "1 passed, 0 failed"
