#!/usr/bin/env bash
# Installs what the tests need, then builds and runs the whole test suite: as built for use
# (warnings as errors), under AddressSanitizer and UndefinedBehaviorSanitizer, and under
# ThreadSanitizer; each fuzz target for a minute; and at the end all of it again, as built for
# use and under the sanitizers, in a Debian 13 system of its own with the Debian package
# installed there (scripts/test-debian13.sh, which needs root or sudo).
#
# Every part runs even when one before it failed; the end lists each part's time and outcome,
# and the status is 0 only when every part passed. ROZ_JOBS sets how many compilers and tests
# run at once (all cores by default).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ROZ_JOBS:-$(nproc)}

# One compiler cache for every build of the test command, here and in the Debian 13 system.
if [ -z "${CCACHE_DIR:-}" ] && mkdir -p /var/cache/rozuvururi/ccache 2>/dev/null && [ -w /var/cache/rozuvururi/ccache ]; then
  export CCACHE_DIR=/var/cache/rozuvururi/ccache
fi
export CCACHE_BASEDIR=$root
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
export ROZ_JOBS=$jobs
# Read by CMake when a build folder is configured the first time (the fuzz build's too).
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache

summary=()
failed=0
part() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "test: $name"
  "$@" || status=$?
  local took=$((SECONDS - start))
  if [ $status -eq 0 ]; then
    summary+=("$(printf '%-34s %4d s  passed' "$name" "$took")")
  else
    summary+=("$(printf '%-34s %4d s  FAILED (status %d)' "$name" "$took" "$status")")
    failed=1
  fi
  echo "test: $name took $took s (status $status)"
}

# A build of CMakePresets.json, in build/<preset>.
build_and_test() {
  local build=$root/build/$1
  cmake -S "$root" --preset "$1" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null &&
    cmake --build "$build" -j "$jobs" &&
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

part "setup" "$root/scripts/setup.sh" test
if [ $failed -ne 0 ]; then
  printf '%s\n' "${summary[@]}"
  exit 1
fi

part "build and suite" build_and_test test
part "ASan/UBSan build and suite" build_and_test sanitize
# GCC's ThreadSanitizer: clang 14's runtime cannot follow Qt's child processes (QProcess).
part "TSan build and suite" build_and_test tsan
part "fuzz targets, 60 s each" "$root/scripts/fuzz.sh" 60
part "Debian 13: suite, sanitizers, package" bash "$root/scripts/test-debian13.sh"

echo
echo "test: summary"
printf '  %s\n' "${summary[@]}"
exit $failed
