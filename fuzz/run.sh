#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for the given number of
# seconds (default 30), starting from the seeds in fuzz/seeds/<target>/. What a run finds
# is left as crash-* files in build-fuzz/findings/<target>/ and fails the script.
# Usage: fuzz/run.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(config_fuzz colours_fuzz message_fuzz earlier_result_fuzz
                               journal_fuzz key_decoder_fuzz drive_map_fuzz name_mapping_fuzz
                               part_header_fuzz)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKORVAXI_FUZZ=ON -DKORVAXI_TESTS=OFF \
  -DKORVAXI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}" >/dev/null
# The whole-run targets write files on every input: a memory file system keeps them fast.
# An input counts as a hang after 30 s: one takes milliseconds, but a loaded machine (CI
# beside other builds) can stretch a sanitizer build's run past ten seconds.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && scratch=/dev/shm
failed=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "fuzzing $target for ${seconds}s"
  if ! TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" "$corpus" "fuzz/seeds/$target" >"$findings/log" 2>&1; then
    echo "$target found a fault:"
    tail -40 "$findings/log"
    failed=1
  fi
done
exit $failed
