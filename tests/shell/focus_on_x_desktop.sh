#!/usr/bin/env bash
# The real program on an X desktop with a window manager: a window it opens takes the keyboard. The
# About window is opened from the menu by keys alone; it must then be the active window, so that Esc
# (pressed wherever the keyboard is) closes it.
#   focus_on_x_desktop.sh <program folder>
# Exit status 77 (a skip) only when the desktop's tools are not installed.
set -u
app=$1
# shellcheck source=x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
x_desktop_start 1024x768 xdotool

cp -r "$app" "$work/app" || fail "cannot copy $app"
(cd "$work/app" && QT_QPA_PLATFORM=xcb exec ./relquill) >"$work/relquill.log" 2>&1 &
program=$!
pids+=("$program")

named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
shows() { [ -n "$(named "$1")" ]; }
gone() { [ -z "$(named "$1")" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(named "$1")" ]; }
windows() { xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l; }
more_windows_than() { [ "$(windows)" -gt "$1" ]; }

await shows 'Генератор релизов' || fail "the main window did not show"
main=$(named 'Генератор релизов')
xdotool windowactivate --sync "$main" 2>/dev/null
await active_is 'Генератор релизов' || fail "the main window did not take the keyboard"

# "меню" (the status panel's third button), then Up to the last item that can be chosen, "о программе".
before=$(windows)
xdotool mousemove --window "$main" 170 80 click 1
await more_windows_than "$before" || fail "the menu did not open"
xdotool key Up Return
await shows '^about$' || fail "About did not open"
await active_is '^about$' || fail "About opened without the keyboard: active is $(xdotool getactivewindow getwindowname 2>&1)"
echo "About took the keyboard"
xdotool key Escape
await gone '^about$' || fail "Esc did not close About"
echo "Esc closed it"
