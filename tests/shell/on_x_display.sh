#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with OpenGL as the X server offers it (Mesa's
# software renderer): the real xcb platform, where the offscreen one has no OpenGL at all.
#   on_x_display.sh <command> [arguments...]
# Exit status 77 (a skip) only when Xvfb is not installed.
set -u
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb (scripts/install-deps.sh installs it)"; exit 77; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp +extension GLX 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$@"
