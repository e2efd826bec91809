#!/usr/bin/env bash
# The real program on an X desktop with a system tray: a virtual X server, a window manager and a panel
# whose tray embeds the program's icon. Real mouse clicks (left, right, middle, double) on the icon must
# each bring the main window back and take the icon away, and the program must live through all of them.
#   on_tray_desktop.sh <program folder>
# Exit status 77 (a skip) only when the desktop's tools are not installed.
set -u
app=$1
# shellcheck source=x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
x_desktop_start 1024x768 tint2 xdotool

# A panel at the top left that holds nothing but the tray.
cat >"$work/tint2rc" <<'EOF'
panel_items = S
panel_position = top left horizontal
panel_size = 200 32
panel_margin = 0 0
panel_padding = 2 2 2
systray_padding = 2 2 4
systray_icon_size = 24
systray_sort = ascending
EOF
tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
pids+=($!)
await xdotool search --onlyvisible --class tint2 >/dev/null || fail "tint2 did not start"
sleep 0.5 # the panel takes the tray selection once its window is up

cp -r "$app" "$work/app" || fail "cannot copy $app"
(cd "$work/app" && QT_QPA_PLATFORM=xcb exec ./relquill) >"$work/relquill.log" 2>&1 &
program=$!
pids+=("$program")

alive() { kill -0 "$program" 2>/dev/null; }
mainWindow() { xdotool search --onlyvisible --name '^Tarnhall - ' 2>/dev/null | head -n1; }
# The program's small window inside the panel: the tray icon.
trayIcon() {
    local window
    for window in $(xdotool search --onlyvisible --class relquill 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ] && [ "$Y" -lt 40 ]; then
            echo "$window"
            return 0
        fi
    done
    return 1
}
hasTrayIcon() { trayIcon >/dev/null; }
noTrayIcon() { ! trayIcon >/dev/null; }
shown() { [ -n "$(mainWindow)" ]; }
hidden() { [ -z "$(mainWindow)" ]; }

await shown || await shown || await shown || fail "the main window did not show"

# name, then the xdotool click arguments
clicks=(
    "left" "1"
    "right" "3"
    "middle" "2"
    "double" "--repeat 2 --delay 80 1"
    "right again" "3"
)
for ((c = 0; c < ${#clicks[@]}; c += 2)); do
    name=${clicks[c]}
    window=$(mainWindow)
    [ -n "$window" ] || fail "no main window before the $name click"
    # Minimising hides the window to the tray.
    xdotool windowminimize "$window"
    await hidden || fail "the main window did not hide to the tray before the $name click"
    await hasTrayIcon || fail "no tray icon before the $name click"
    eval "$(xdotool getwindowgeometry --shell "$(trayIcon)")"
    # shellcheck disable=SC2086 # the click arguments are words
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click ${clicks[c + 1]}
    sleep 0.5
    alive || fail "the program died on a $name click on its tray icon"
    await shown || fail "a $name click on the tray icon did not bring the main window back"
    await noTrayIcon || fail "the tray icon stayed after a $name click"
    xdotool mousemove 600 600 # off the panel, so no click lingers over it
    echo "$name click: the main window is back, the icon gone"
done
sleep 0.5
alive || fail "the program died after the clicks"
echo "the program lives after every click"
