# Sourced by the whole-program tests that run under a window manager, inside xvfb-run: the
# program's paths from the arguments, a scratch folder, fail() with a screenshot
# (SMARTCAR_SCREENSHOT, if set), openbox started and waited for (all ended on exit),
# wait_main for the program's window and start_program. With bare=1 set before it is
# sourced, the same without a window manager.
replay=$1
sample=$2
unset QT_QPA_PLATFORM
title='智能小车数据分析程序'

work=$(mktemp -d)
# Settings of its own, so that no layout remembered elsewhere changes what is seen.
export XDG_CONFIG_HOME="$work/config"
pid=""
wm=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    import -window root "${SMARTCAR_SCREENSHOT:-$work/fail.png}" 2>/dev/null || true
    [ -f "$work/log" ] && cat "$work/log"
    exit 1
}

# Now and then the X server xvfb-run started refuses its first connection; an openbox that
# could not connect and ended is started again, up to three times.
for attempt in 1 2 3; do
    [ "${bare:-0}" = 1 ] && break
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not come up (attempt $attempt): $(cat "$work/wm.log")"
    kill "$wm" 2>/dev/null || true
    wm=""
    sleep 1
done
[ "${bare:-0}" = 1 ] || xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    fail "openbox did not start"

# Waits for the program's main window, prints its id.
wait_main() {
    local id=""
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
            [ "$(xdotool getwindowname "$id")" = "$title" ] && { echo "$id"; return; }
        done
        sleep 0.1
    done
}

# Starts the program on the run in $work/root/d (the drive root pointing elsewhere, so only
# the folder given can be read) and waits for its window, maximised (by the window manager,
# where there is one); sets pid and main.
start_program() {
    SMARTCAR_DRIVE_ROOT="$work/elsewhere" "$replay" "$work/root/d" >"$work/log" 2>&1 &
    pid=$!
    main=$(wait_main)
    [ -n "$main" ] || fail "no window"
    [ "${bare:-0}" = 1 ] && return
    for _ in $(seq 50); do
        xprop -id "$main" _NET_WM_STATE | grep -q MAXIMIZED_HORZ && break
        sleep 0.1
    done
    sleep 0.5
}
