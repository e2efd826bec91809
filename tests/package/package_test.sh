#!/usr/bin/env bash
# Checks the Debian package as a member's desktop would meet it, without installing it on this
# machine: the package is built from the build tree, unpacked with dpkg-deb -x into a folder of its
# own, and every check points the desktop's lookup paths into temporary folders.
#
#   package_test.sh build|files|mime|opens|installs|lintian BUILD-DIR WORK-DIR
set -euo pipefail

step=$1
build=$2
work=$3
root=$work/root
deb() { ls "$work"/deb/relquill_*_amd64.deb; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to a minute for a condition (a slow, instrumented start is still a start).
wait_for() {
    local what=$1
    shift
    for _ in $(seq 600); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    fail "gave up waiting for $what"
}

# A temporary desktop: HOME, runtime and config folders of its own; XDG_DATA_HOME left unset, so its
# default (~/.local/share) is what counts. The system's folders stay readable for the system's types.
private_desktop() {
    temp=$(mktemp -d)
    cleanups+=("rm -rf '$temp'")
    export HOME=$temp/home XDG_CONFIG_HOME=$temp/config XDG_CACHE_HOME=$temp/cache XDG_RUNTIME_DIR=$temp/run
    export XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=$temp/config-dirs XDG_CURRENT_DESKTOP=GNOME
    unset XDG_DATA_HOME DESKTOP_SESSION
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    share=$HOME/.local/share
    # What dpkg's triggers do on a real installation: the MIME and desktop databases.
    mkdir -p "$share/mime/packages" "$share/applications"
    cp "$root"/usr/share/mime/packages/relquill.xml "$share/mime/packages/"
    update-mime-database "$share/mime"
    cp "$root"/usr/share/applications/relquill.desktop "$share/applications/"
    update-desktop-database "$share/applications"
}

cleanups=()
trap 'for c in "${cleanups[@]}"; do eval "$c" || true; done' EXIT

# A release file of the bundled section "Фильмы"; values are windows-1251 bytes in upper-case hex.
hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251 | od -An -tx1 -v | tr -d ' \n' | tr a-f A-F; }
write_release() {
    printf '[main]\r\nType=%s\r\n[Values]\r\ntitle=%s\r\n' "$(hex Фильмы)" "$(hex 'Тестовый фильм')" >"$1"
}

case $step in
build)
    rm -rf "$work" && mkdir -p "$work"
    cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" || {
        cat "$work/cpack.log"
        fail "cpack"
    }
    dpkg-deb -x "$(deb)" "$root"
    dpkg-deb -f "$(deb)" Depends Recommends
    ;;

files)
    desktop-file-validate "$root/usr/share/applications/relquill.desktop"
    appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
    for size in 16 22 24 32 48 64 128 256; do
        for icon in apps/relquill mimetypes/application-x-relquill-release; do
            png=$root/usr/share/icons/hicolor/${size}x${size}/$icon.png
            file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size px PNG"
        done
    done
    for file in icons/hicolor/scalable/apps/relquill.svg \
        icons/hicolor/scalable/mimetypes/application-x-relquill-release.svg \
        relquill/release/conf.ini relquill/help.chm relquill/help/index.htm relquill/help/style.css \
        doc/relquill/copyright doc/relquill/changelog.gz; do
        [ -s "$root/usr/share/$file" ] || fail "no $file in the package"
    done
    # The window class the program sets (its application name) is the entry's StartupWMClass.
    grep -qx 'StartupWMClass=relquill' "$root/usr/share/applications/relquill.desktop"
    grep -qx 'Exec=relquill %f' "$root/usr/share/applications/relquill.desktop"
    [ -x "$root/usr/bin/relquill" ] && [ -x "$root/usr/bin/relquill-cli" ] || fail "executables"
    # Modules the program loads itself lie where it looks for them: <prefix>/lib/relquill.
    for module in "$build"/app/*.so; do
        [ -e "$module" ] || continue
        [ -s "$root/usr/lib/relquill/$(basename "$module")" ] || fail "no lib/relquill/$(basename "$module")"
    done
    ;;

mime)
    private_desktop
    cd "$temp"
    write_release "Мой релиз.rql"
    cp "Мой релиз.rql" "UPPER CASE.RQL"
    cp "Мой релиз.rql" "renamed release"     # no name to go by: the content says what it is
    head -c 64 /dev/urandom >"binary.rql"     # the name alone makes it one
    printf 'main\r\nType=00\r\n' >"a text"    # no [main]: plain text
    while IFS='|' read -r name expected; do
        seen=$(xdg-mime query filetype "$name")
        [ "$seen" = "$expected" ] || fail "$name: $seen, expected $expected"
    done <<'EOF'
Мой релиз.rql|application/x-relquill-release
UPPER CASE.RQL|application/x-relquill-release
renamed release|application/x-relquill-release
binary.rql|application/x-relquill-release
a text|text/plain
EOF
    [ "$(xdg-mime query default application/x-relquill-release)" = relquill.desktop ] || fail "default program"
    ;;

opens)
    private_desktop
    export PATH=$root/usr/bin:$PATH QT_QPA_PLATFORM=xcb
    # The package may hold an instrumented build (CI packages its own build tree); WebEngine as root.
    export ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0 QTWEBENGINE_DISABLE_SANDBOX=1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$temp/display" 2>"$temp/xvfb.log" &
    cleanups+=("kill $!")
    wait_for "the X server" test -s "$temp/display"
    export DISPLAY=:$(cat "$temp/display")
    windows() { xwininfo -root -tree | grep '("relquill" "relquill")' || true; }

    cd "$temp"
    relquill >"$temp/relquill.log" 2>&1 &
    program=$!
    cleanups+=("kill $program")
    wait_for "the data folder" test -s "$HOME/.local/share/relquill/release/conf.ini"
    wait_for "the main window" eval '[ "$(windows | wc -l)" = 1 ]'
    cmp "$root/usr/share/relquill/help.chm" "$HOME/.local/share/relquill/help.chm"
    main_window=$(windows | awk '{print $1}')

    # A double click in a file manager: the second start hands the file to the running program,
    # whose new Release form is then a window of the same X client as the main window.
    write_release "$temp/Мой релиз.rql"
    xdg-open "$temp/Мой релиз.rql"
    wait_for "the Release form" eval '[ "$(windows | wc -l)" = 2 ]'
    form=$(windows | grep -v "^ *$main_window " | awk '{print $1}')
    client_mask=$((~0x1FFFFF)) # the server gives each client its own range of window ids
    [ $((form & client_mask)) = $((main_window & client_mask)) ] ||
        fail "the form $form is not the running program's ($main_window)"
    LC_ALL=C.UTF-8 xwininfo -root -tree | grep -q "Новый релиз в раздел «Фильмы»" || fail "form caption"

    # Not a release at all: handed over all the same, and nothing breaks.
    head -c 4096 /dev/urandom >"$temp/broken.rql"
    xdg-open "$temp/broken.rql"
    wait_for "the second Release form" eval '[ "$(windows | wc -l)" = 3 ]'
    kill -0 "$program" || fail "relquill ended: $(cat "$temp/relquill.log")"
    ;;

installs)
    # What it needs and offers: the keyring library it loads at run time, and a Secret Service.
    depends=$(dpkg-deb -f "$(deb)" Depends)
    recommends=$(dpkg-deb -f "$(deb)" Recommends)
    grep -q 'libsecret-1-0' <<<"$depends" || fail "Depends lacks libsecret-1-0: $depends"
    grep -q 'gnome-keyring | keepassxc | kwalletmanager' <<<"$recommends" || fail "Recommends: $recommends"
    # Every dependency resolves against this machine's package lists (a simulation: nothing is
    # fetched or installed).
    apt-get install --simulate --no-install-recommends "$(deb)" >"$work/apt-simulate.log" 2>&1 || {
        cat "$work/apt-simulate.log"
        fail "the dependencies do not resolve"
    }
    # Installed by dpkg into a fresh root of its own (its dependencies are this machine's, so they are
    # not looked for there), then started from there.
    fresh=$work/fresh-root
    rm -rf "$fresh" && mkdir -p "$fresh/var/lib/dpkg/info" "$fresh/var/lib/dpkg/updates"
    touch "$fresh/var/lib/dpkg/status"
    dpkg --root="$fresh" --force-depends --force-script-chrootless --log=/dev/null -i "$(deb)" >"$work/dpkg.log" 2>&1 || {
        cat "$work/dpkg.log"
        fail "dpkg could not install the package"
    }
    dpkg --root="$fresh" -s relquill | grep -qx 'Status: install ok installed' || fail "not installed"
    private_desktop
    export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0
    sections=$("$fresh/usr/bin/relquill-cli" sections)
    grep -qx 'Фильмы' <<<"$sections" || fail "relquill-cli found no sections: $sections"
    "$fresh/usr/bin/relquill" >"$work/installed-start.log" 2>&1 &
    program=$!
    cleanups+=("kill $program 2>/dev/null")
    wait_for "the member's data folder" test -s "$HOME/.local/share/relquill/release/conf.ini"
    wait_for "the record of what was seeded" test -s "$HOME/.local/share/relquill/.bundled-files"
    sleep 1
    kill -0 "$program" || fail "relquill ended: $(cat "$work/installed-start.log")"
    ;;

lintian)
    lintian --fail-on error --tag-display-limit 0 "$(deb)"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
