#!/usr/bin/env bash
# Installs what building and running ROZUVURURI needs (and nothing more), builds it (Release)
# and starts it on the shipped data. Safe to run again: setup only installs what is missing, and
# the build only rebuilds what changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DROZ_BUILD_TESTS=OFF -DROZ_BUILD_BENCHMARKS=OFF -DROZ_BUILD_SOUND_GENERATOR=OFF \
  -DROZ_BUILD_PICTURE_GENERATOR=OFF
cmake --build "$root/build/release" --target rozuvururi

# The sounds and the word list are read from the current directory, the pictures from the
# program's own folder.
cd "$root/data"
exec "$root/build/release/src/app/rozuvururi"
