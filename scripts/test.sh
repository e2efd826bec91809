#!/usr/bin/env bash
# Installs what is missing, builds relquill and its tests and runs every test.
#   RELQUILL_CI=1 (set by .ci/run): sanitizers and warnings as errors, in a build folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-test
options=(-DRELQUILL_FORUM_HOST=127.0.0.1 -DRELQUILL_CHAT_HOST=127.0.0.1)
if [ "${RELQUILL_CI:-0}" = 1 ]; then
    build=build-ci
    options+=(-DRELQUILL_SANITIZE=ON -DRELQUILL_WERROR=ON)
fi
source scripts/compiler-cache.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${options[@]}"
cmake --build "$build" -j "$(nproc)"

# System libraries' own leaks are not ours to report.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The secret-store test talks to a real Secret Service: run the tests inside a private D-Bus session
# with an unlocked keyring of their own.
export RELQUILL_TEST_HOME
RELQUILL_TEST_HOME=$(mktemp -d)
trap 'rm -rf "$RELQUILL_TEST_HOME"' EXIT
dbus-run-session -- bash -c '
    export HOME="$RELQUILL_TEST_HOME" XDG_DATA_HOME="$RELQUILL_TEST_HOME/.local/share" XDG_RUNTIME_DIR="$RELQUILL_TEST_HOME"
    mkdir -p "$XDG_DATA_HOME"
    echo -n relquill-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    ctest --test-dir "$0" --output-on-failure --no-tests=error -j "$(nproc)"
' "$build"
