#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a while, starting from its committed seeds and what earlier runs found.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]     60 seconds each, every target, by default
#
# A failure is any crash, sanitizer report, input slower than the time limit (2 s) or memory past
# the limits (128 MB in one allocation, 1 GB in all); the input that caused it is written to
# build/fuzz/findings/ and the script fails. Reproduce it with:
#   build/fuzz/fuzzers/TARGET build/fuzz/findings/FILE
# The time limit is wall-clock time: an input that passed it is run again alone, and on a busy
# machine fuzzing goes on when it then runs well within it.
# Targets run side by side, as many at once as there are cores.
# New interesting inputs go to build/fuzz/corpus/TARGET (not committed).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build/fuzz

cmake -S "$root" --preset fuzz >/dev/null
cmake --build "$build" --target roz_fuzzers

mkdir -p "$build/findings"
timeout=2

# True when the input that ran past the time limit is not slow, only the machine busy: three runs
# of it alone, process start included, take less processor time than the limit (the limit is
# wall-clock time, which a loaded machine stretches). Its file is then removed.
slow_only_under_load() {
  local name=$1 unit=$2 times status=0 cpu
  times=$( { TIMEFORMAT='%3U %3S'; time "$build/fuzzers/$name" -runs=3 "$unit" </dev/null >/dev/null 2>&1; } 2>&1 ) || status=$?
  [ $status -eq 0 ] || return 1
  cpu=$(awk '{printf "%d", ($1 + $2) * 1000}' <<<"$times")
  if [ "$cpu" -lt $((timeout * 1000)) ]; then
    echo "fuzz: $name: an input passed the time limit on the busy machine, but three runs of it take $cpu ms of processor time"
    rm -f "$unit"
    return 0
  fi
  return 1
}

# Fuzzes one target for the given time; its lines go to its own log and are printed at its end,
# so that targets running side by side do not mix their output.
fuzz_target() {
  local name=$1 seeds=$2 dict=$3 corpus=$build/corpus/$1 end round left log unit
  mkdir -p "$corpus"
  end=$((SECONDS + seconds))
  round=0
  while left=$((end - SECONDS)) && [ $left -gt 0 ]; do
    round=$((round + 1))
    log=$build/$name.$round.log
    options=(-max_total_time=$left -timeout=$timeout -rss_limit_mb=1024 -malloc_limit_mb=128
             -artifact_prefix="$build/findings/$name-" -print_final_stats=1)
    if [ "$dict" != "-" ]; then
      options+=(-dict="$dict")
    fi
    if UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$build/fuzzers/$name" "${options[@]}" "$corpus" "$seeds" \
        </dev/null >"$log" 2>&1; then
      echo "fuzz: $name: $(grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$log" | tr '\n' ' ')"
      return 0
    fi
    unit=$(sed -n 's/.*Test unit written to \(.*timeout-.*\)$/\1/p' "$log")
    if [ -n "$unit" ] && grep -q '^SUMMARY: libFuzzer: timeout' "$log" && slow_only_under_load "$name" "$unit"; then
      grep -E '^stat::number_of_executed_units' "$log" || true
      continue
    fi
    tail -n 60 "$log"
    echo "fuzz: $name FAILED (log: $log)"
    return 1
  done
}

# The targets run side by side, one per core: each is a single process on one core.
cores=$(nproc)
failed=0
running=0
while read -r name seeds dict; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
    continue
  fi
  if [ $running -ge "$cores" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  echo "fuzz: $name for $seconds s"
  fuzz_target "$name" "$seeds" "$dict" &
  running=$((running + 1))
done <"$build/fuzzers.txt"
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
