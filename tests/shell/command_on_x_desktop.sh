#!/usr/bin/env bash
# Runs a command on a virtual X desktop with a window manager (openbox), on Qt's xcb platform: for tests
# that need to see what the window manager makes of a window.
#   command_on_x_desktop.sh <command> [arguments...]
# Exit status 77 (a skip) only when the desktop's tools are not installed.
set -u
# shellcheck source=x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
x_desktop_start 1024x768
QT_QPA_PLATFORM=xcb "$@"
