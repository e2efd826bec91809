#!/usr/bin/env bash
# The package as a member gets it: relquill built in Release (no tests, benchmarks or sanitizers),
# packaged, and given the package checks of the test build: its files, its file type, a release opened
# through xdg-open, an install into a fresh root that then starts, and lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-release
options=(-DRELQUILL_BUILD_TESTS=OFF -DRELQUILL_BUILD_BENCH=OFF)
# CI holds the member's build to the test build's standard: no warning passes.
[[ ${RELQUILL_CI:-} == 1 ]] && options+=(-DRELQUILL_WERROR=ON)
source scripts/compiler-cache.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
cmake --build "$build" -j "$(nproc)"
for step in build files mime opens installs lintian; do
    echo "release package: $step"
    bash tests/package/package_test.sh "$step" "$build" "$build/package-check"
done
echo "release package: every check passed"
