#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once as built for use, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then each fuzz target for a minute.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROZ_WARNINGS_AS_ERRORS=ON
cmake --build "$root/build/test" -j "$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROZ_SANITIZE=ON -DROZ_WARNINGS_AS_ERRORS=ON \
  -DROZ_BUILD_BENCHMARKS=OFF -DROZ_BUILD_SOUND_GENERATOR=OFF
cmake --build "$root/build/sanitize" -j "$jobs"
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs"

"$root/scripts/fuzz.sh" 60
