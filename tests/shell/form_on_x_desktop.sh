#!/usr/bin/env bash
# The real program on a small X desktop at scale 2 (a 1280x800 laptop at 200 %, a panel along the top):
# a Release form opened from a release file must open with its whole frame, title bar included, inside
# the desktop's work area, although Qt does not know the frame when the window first shows.
#   form_on_x_desktop.sh <program folder>
# RELQUILL_SHOTS=<folder> keeps a picture of the desktop (with ImageMagick's import) for a person to look at.
# Exit status 77 (a skip) only when the desktop's tools are not installed.
set -u
app=$1
# shellcheck source=x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
x_desktop_start 1280x800 tint2 xdotool xwininfo

# A panel across the top that keeps windows below it: the work area starts at y 32.
cat >"$work/tint2rc" <<'EOF'
panel_items = S
panel_position = top left horizontal
panel_size = 100% 32
strut_policy = follow_size
EOF
tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
pids+=($!)
await sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 32, 1280, 768"' || fail "the panel took no room"

cp -r "$app" "$work/app" || fail "cannot copy $app"
# A film release (its section's name in windows-1251, as hex), opened as a double click on it would.
printf '[main]\r\nType=D4E8EBFCECFB\r\n[Values]\r\ntitle=\r\n' >"$work/film.rql"
(cd "$work/app" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 exec ./relquill "$work/film.rql") \
    >"$work/relquill.log" 2>&1 &
pids+=($!)

form() { xdotool search --onlyvisible --name '«Фильмы»' 2>/dev/null | head -n1; }
form_shown() { [ -n "$(form)" ]; }
await form_shown || await form_shown || fail "the Release form did not show"
# The desktop may still move the window once it has framed it.
sleep 1
window=$(form)

# The frame around the client area, as the window manager reports it: left, right, top, bottom.
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ -n "${bottom:-}" ] || fail "openbox gave the form no frame extents"
info=$(xwininfo -id "$window")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
width=$(sed -n 's/.*Width: *//p' <<<"$info")
height=$(sed -n 's/.*Height: *//p' <<<"$info")
frame="$((x - left)),$((y - top)) to $((x + width + right)),$((y + height + bottom))"
if [ -n "${RELQUILL_SHOTS:-}" ] && command -v import >/dev/null; then
    import -window root "$RELQUILL_SHOTS/form_on_x_desktop.png"
fi
echo "the form's frame: $frame (client ${width}x${height} at $x,$y)"
[ $((y - top)) -ge 32 ] || fail "the form's title bar is above the work area: $frame"
[ $((x - left)) -ge 0 ] || fail "the form's frame runs off the left: $frame"
[ $((x + width + right)) -le 1280 ] || fail "the form's frame runs off the right: $frame"
[ $((y + height + bottom)) -le 800 ] || fail "the form's frame runs off the bottom: $frame"
echo "the whole frame is inside the work area"
