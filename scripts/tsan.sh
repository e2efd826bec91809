#!/usr/bin/env bash
# The parts of relquill that run threads, built with ThreadSanitizer in a build folder of their own,
# and their tests run there: torrent hashing, the media drop's reading, the availability check's
# look-ups and pings, and the crash-recovery writer. Only what these tests need is built.
# Debian's Qt is not built with ThreadSanitizer: what passes between threads through Qt's event queue
# or thread pool shows as a race until those reports are sorted out (docs/testing.md).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan
options=(-DRELQUILL_TSAN=ON -DRELQUILL_WERROR=ON -DRELQUILL_BUILD_BENCH=OFF
         -DRELQUILL_FORUM_HOST=127.0.0.1 -DRELQUILL_CHAT_HOST=127.0.0.1)
if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${options[@]}"
cmake --build "$build" -j "$(nproc)" --target torrent_tests generator_tests monitor_tests recovery_tests

# Qt's own libraries are not instrumented: what they do inside is left to them (tests/tsan.supp).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" \
    -R '^(PieceHasher|TorrentMaker|MediaDrop|AvailabilityMonitor|MonitorFixture|IcmpPinger|Recovery)'
