#!/usr/bin/env bash
# Builds the readers' fuzzers (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer,
# clang) and runs each for the given number of seconds (default 10) on its seed corpus.
# Inputs that find new paths are kept in the build folder, never among the seeds; a crash leaves
# its input there too and fails the run.
#   fuzz/run.sh [seconds]
set -euo pipefail

seconds=${1:-10}
here=$(cd "$(dirname "$0")" && pwd)
build=${LAUNCHER_FUZZ_BUILD_DIR:-$here/../build-fuzz}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null

for reader in toml paramsfo; do
    corpus="$build/corpus/$reader"
    mkdir -p "$corpus"
    options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/$reader-")
    [ -f "$here/$reader.dict" ] && options+=(-dict="$here/$reader.dict")
    [ "$reader" = toml ] && options+=(-max_len=8192)
    echo "fuzz: $reader for $seconds s"
    log="$build/$reader.log"
    status=0
    "$build/fuzz_$reader" "${options[@]}" "$corpus" "$here/seeds/$reader" >"$log" 2>&1 || status=$?
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    if [ "$status" -ne 0 ]; then
        grep -E '^(==[0-9]+==|SUMMARY|artifact_prefix|Test unit written)' "$log" >&2 || true
        echo "fuzz: $reader found a fault (its input and log are in $build)" >&2
        exit 1
    fi
done
