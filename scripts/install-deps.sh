#!/usr/bin/env bash
# Installs the Debian packages relquill needs to build, run and test. Installs only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libgl-dev libfontconfig-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    qtkeychain-qt6-dev libsecret-1-0
    qt6-svg-dev qt6-wayland libmediainfo-dev libtorrent-rasterbar-dev libssl-dev qt6-translations-l10n
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    gnome-keyring dbus dbus-x11 xvfb xauth
    fonts-dejavu-core
    openssl weston ffmpeg
    openbox tint2 xdotool
    dpkg-dev file desktop-file-utils appstream shared-mime-info xdg-utils lintian libglib2.0-bin x11-utils
    python3 mktorrent ccache libxml2-dev
    clang-16 libclang-rt-16-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
