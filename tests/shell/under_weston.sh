#!/usr/bin/env bash
# Runs a command as a native Wayland client of a headless weston of its own, then stops the
# compositor. The command's exit status is the script's.
set -u
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=relquill-test --idle-time=0 \
    --no-config >"$runtime/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do
    [ -S "$runtime/relquill-test" ] && break
    sleep 0.1
done
if [ ! -S "$runtime/relquill-test" ]; then
    cat "$runtime/weston.log" >&2
    echo "weston did not start" >&2
    exit 1
fi
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=relquill-test QT_QPA_PLATFORM=wayland "$@"
