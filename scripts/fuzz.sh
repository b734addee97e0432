#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a while, starting from its committed seeds and what earlier runs found.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]     60 seconds each, every target, by default
#
# A failure is any crash, sanitizer report, input slower than the time limit or allocation past
# the memory limits; the input that caused it is written to build/fuzz/findings/ and the
# script fails. Reproduce it with: build/fuzz/fuzzers/TARGET build/fuzz/findings/FILE
# New interesting inputs go to build/fuzz/corpus/TARGET (not committed).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build/fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROZ_FUZZ=ON \
  -DROZ_BUILD_TESTS=OFF -DROZ_BUILD_BENCHMARKS=OFF -DROZ_BUILD_SOUND_GENERATOR=OFF >/dev/null
cmake --build "$build" --target roz_fuzzers

mkdir -p "$build/findings"
failed=0
while read -r name seeds dict; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
    continue
  fi
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=256
           -artifact_prefix="$build/findings/$name-" -print_final_stats=1)
  if [ "$dict" != "-" ]; then
    options+=(-dict="$dict")
  fi
  echo "fuzz: $name for $seconds s"
  if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$build/fuzzers/$name" "${options[@]}" "$corpus" "$seeds" \
      >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log"
    echo "fuzz: $name FAILED (log: $build/$name.log)"
    failed=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$build/$name.log" | tr '\n' ' '
    echo
  fi
done <"$build/fuzzers.txt"
exit $failed
