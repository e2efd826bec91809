#!/usr/bin/env bash
# Builds the libFuzzer targets over relquill_core with clang (a build folder of its own, no Qt) and
# runs each one for a bounded time, starting from its seed corpus. Any finding fails the run; the log
# then shows the finding and the reproducer (the input in base64, and where it was left).
#   FUZZ_SECONDS  seconds per target (default 30)
#   FUZZ_TARGETS  the targets to run, e.g. "ini_document bbcode" (default: all)
#   FUZZ_REPORT_ONLY=1  print findings and reproducers but end with success (while a known finding is
#                 being mended)
#   FUZZ_FINDINGS where findings and logs go (default build-fuzz/findings; emptied first)
#   ASAN_OPTIONS  as usual; by default a small quarantine (see the limits below)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=${FUZZ_SECONDS:-30}
source scripts/compiler-cache.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DRELQUILL_BUILD_UI=OFF -DRELQUILL_BUILD_TESTS=OFF -DRELQUILL_BUILD_BENCH=OFF -DRELQUILL_FUZZ=ON \
    -DRELQUILL_FORUM_HOST=127.0.0.1 -DRELQUILL_CHAT_HOST=127.0.0.1
cmake --build "$build" -j "$(nproc)" --target relquill_fuzz_targets

# Limits: no single allocation of 64 MiB or more (no parser here needs one), and 256 MiB for the whole
# process, which holds the sanitizer's own memory too; its quarantine of freed blocks (256 MiB by
# default) is kept small so that inputs that copy a few MiB do not fill the process up.
limits=(-rss_limit_mb=256 -malloc_limit_mb=64 -timeout=1)
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

targets=${FUZZ_TARGETS:-$(ls tests/fuzz/corpus)}
findings=${FUZZ_FINDINGS:-$build/findings}
rm -rf "$findings"
mkdir -p "$findings"
# One stretch of fuzzing: 0 when it ran its time out, 1 on a finding, 2 on a stop that is not one.
# libFuzzer's time-out counts wall-clock time: on a busy machine even a quick input can pass 1 s.
# Its memory limit counts the whole process, which grows over a run (corpus, the sanitizer's
# quarantine). A time-out or out-of-memory stop whose input, run again alone, stays under the memory
# limits and takes at most 1 s of processor time is noted, not a finding, and fuzzing goes on for the
# time left.
fuzzStretch() {
    local target=$1 seconds=$2 log=$3
    if "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" "${limits[@]}" \
        -max_len=65536 -dict="tests/fuzz/$target.dict" -artifact_prefix="$findings/$target-" \
        -print_final_stats=1 "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
        return 0
    fi
    local passing others reproducer
    passing=$(ls "$findings/$target"-timeout-* "$findings/$target"-oom-* 2>/dev/null || true)
    others=$(ls "$findings/$target"-* 2>/dev/null | grep -v -E -- '-(timeout|oom)-|\.log$' || true)
    [ -n "$passing" ] && [ -z "$others" ] || return 1
    local took
    for reproducer in $passing; do
        # Alone, its processor time decides: a wall-clock limit that the load cannot reach, the same
        # memory limits, and more than 1 s of processor time is a finding.
        took=$({
            TIMEFORMAT='%U %S'
            time "$build/tests/fuzz/${target}_fuzz" -rss_limit_mb=256 -malloc_limit_mb=64 -timeout=20 \
                "$reproducer" >/dev/null 2>&1
        } 2>&1) || return 1
        awk -v took="$took" 'BEGIN { split(took, t, " "); exit !(t[1] + t[2] > 1.0) }' && return 1
    done
    rm -f $passing
    return 2
}

failed=()
for target in $targets; do
    # New inputs go to a scratch corpus, so the seeds in the tree stay small.
    work="$build/corpus/$target"
    mkdir -p "$work"
    log="$findings/$target.log"
    echo "== fuzzing $target for ${seconds} s"
    deadline=$((SECONDS + seconds))
    inputs=0
    verdict=0
    while [ $((deadline - SECONDS)) -gt 0 ]; do
        fuzzStretch "$target" $((deadline - SECONDS)) "$log" && verdict=0 || verdict=$?
        ran=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        inputs=$((inputs + ${ran:-0}))
        [ "$verdict" = 2 ] || break
        echo "note: $target stopped on a time-out or memory limit that did not repeat alone; not a finding"
    done
    if [ "$verdict" != 1 ]; then
        echo "$target: no finding, $inputs inputs"
        continue
    fi
    failed+=("$target")
    echo "!! $target: finding"
    grep -v -E '^#[0-9]+ +(NEW|REDUCE|pulse|INITED)' "$log" | tail -n 60
    for reproducer in "$findings/$target"-*; do
        [ -f "$reproducer" ] || continue
        echo "-- reproducer $reproducer (base64; run: $build/tests/fuzz/${target}_fuzz FILE):"
        base64 "$reproducer"
    done
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}"
    if [ "${FUZZ_REPORT_ONLY:-0}" = 1 ]; then
        echo "FUZZ_REPORT_ONLY=1: reported, not failing"
        exit 0
    fi
    exit 1
fi
echo "fuzzing: no finding in $(echo $targets | wc -w) targets"
