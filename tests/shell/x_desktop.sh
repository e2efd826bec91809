# shellcheck shell=bash
# Sourced by the tests that run the real program on a virtual X desktop: a virtual X server with a
# window manager, and the helpers they share.
#   x_desktop_start WIDTHxHEIGHT TOOL...   skips (exit 77) unless Xvfb, openbox and every TOOL are
#                                          installed, then starts both; DISPLAY names the desktop
#   await COMMAND...                       polls COMMAND for up to a minute of wall time
#   fail MESSAGE                           ends the test, with the program's output ($work/relquill.log)
# Whatever the test starts and adds to `pids` ends with it, last first; $work goes too.

work=$(mktemp -d)
pids=()
x_desktop_finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap x_desktop_finish EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$work/relquill.log" >&2 2>/dev/null
    exit 1
}

# A busy machine and a sanitizer build are slow: the bound is wall time, however long each try takes.
await() {
    local until=$((SECONDS + 60))
    while ((SECONDS < until)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

x_desktop_start() {
    local screen=$1
    shift
    local missing=() tool
    for tool in Xvfb openbox xprop "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "SKIP: no ${missing[*]} (scripts/install-deps.sh installs them)"
        exit 77
    fi

    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    await test -s "$work/display" || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY
    # A runtime folder of its own: the program's single-instance channel lives there, and a program
    # of another test running at the same time must not take this one's file.
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"

    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    await sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { cat "$work/openbox.log" >&2; fail "openbox did not start"; }
}
