#!/usr/bin/env bash
# The real program on an X desktop with a window manager: a release saved with an edited post opens
# with its post in the Post window, which opens beside the Release form, not over it.
#   post_on_x_desktop.sh <program folder>
# Exit status 77 (a skip) only when the desktop's tools are not installed.
set -u
app=$1
# shellcheck source=x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
x_desktop_start 1920x1080 xdotool xwininfo

cp -r "$app" "$work/app" || fail "cannot copy $app"
# A film release (its section's name in windows-1251, as hex) whose post was edited ("t", "[b]x[/b]").
printf '[main]\r\nType=D4E8EBFCECFB\r\n[Values]\r\ntitle=\r\n[relquill]\r\nPostTitle=74\r\nPostText=5B625D785B2F625D\r\n' \
    >"$work/film.rql"
(cd "$work/app" && QT_QPA_PLATFORM=xcb exec ./relquill "$work/film.rql") >"$work/relquill.log" 2>&1 &
pids+=($!)

window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
both_shown() { [ -n "$(window '«Фильмы»')" ] && [ -n "$(window 'Код для вставки')" ]; }
await both_shown || await both_shown || fail "the Release form and the Post window did not both show"

# A window's frame as "left top right bottom" (the window manager's frame extents included); fails
# while the window manager has not framed it yet.
frame() {
    local left right top bottom info x y width height
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //; s/,//g')
    [[ "${bottom:-}" =~ ^[0-9]+$ ]] || return 1
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    echo "$((x - left)) $((y - top)) $((x + width + right)) $((y + height + bottom))"
}
# Apart once both are framed and placed (a loaded desktop may take a while to frame a window).
apart() {
    local form post
    form=$(frame "$(window '«Фильмы»')") && post=$(frame "$(window 'Код для вставки')") || return 1
    read -r fl ft fr fb <<<"$form"
    read -r pl pt pr pb <<<"$post"
    ! { [ "$pl" -lt "$fr" ] && [ "$fl" -lt "$pr" ] && [ "$pt" -lt "$fb" ] && [ "$ft" -lt "$pb" ]; }
}
fl='' ft='' fr='' fb='' pl='' pt='' pr='' pb=''
if ! await apart && ! await apart; then
    echo "the form's frame: $fl,$ft to $fr,$fb; the Post window's: $pl,$pt to $pr,$pb"
    fail "the Post window covers the Release form"
fi
echo "the form's frame: $fl,$ft to $fr,$fb; the Post window's: $pl,$pt to $pr,$pb"
echo "the Post window is beside the form"
