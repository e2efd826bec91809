#!/usr/bin/env bash
# Installs what is missing, builds relquill and its Debian package: build/relquill_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRELQUILL_BUILD_TESTS=OFF -DRELQUILL_BUILD_BENCH=OFF
cmake --build build --target package
