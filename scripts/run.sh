#!/usr/bin/env bash
# Installs what is missing, builds relquill and starts it from its program folder with the bundled data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRELQUILL_BUILD_TESTS=OFF -DRELQUILL_BUILD_BENCH=OFF
cmake --build build --target relquill relquill-cli relquill_data
exec build/app/relquill "$@"
