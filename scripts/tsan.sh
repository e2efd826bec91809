#!/usr/bin/env bash
# The threads relquill runs on its own, built with ThreadSanitizer in a build folder of their own and
# tested there: the torrent's hashing threads (and the command that runs them). Only what these tests
# need is built. The threads that Qt runs for relquill (the media drop's reading, the availability
# check, the recovery writer, the screenshot and torrent jobs) are not checked here: Debian's Qt is not
# built with ThreadSanitizer, so every hand-over through its event queue or thread pool shows as a
# race (docs/testing.md).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan
options=(-DRELQUILL_TSAN=ON -DRELQUILL_WERROR=ON -DRELQUILL_BUILD_BENCH=OFF
         -DRELQUILL_FORUM_HOST=127.0.0.1 -DRELQUILL_CHAT_HOST=127.0.0.1)
source scripts/compiler-cache.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${options[@]}"
cmake --build "$build" -j "$(nproc)" --target torrent_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" -R '^(PieceHasher|TorrentMaker|CliTest)\.'
