#!/usr/bin/env bash
# Makes every picture of the program from its source, as catalogue.tsv lists them:
# src/resources/beeld/*, data/Beeld/kat1.gif and assets/beeld/MANIFEST.md. The same bytes on
# every run. Arguments go to the tool (--only NAME makes one picture). See README.md here.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/beeld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DROZ_BUILD_TESTS=OFF -DROZ_BUILD_BENCHMARKS=OFF -DROZ_BUILD_SOUND_GENERATOR=OFF >/dev/null
cmake --build "$root/build/beeld" --target roz_make_pictures
"$root/build/beeld/assets/beeld/roz_make_pictures" --assets "$root/assets/beeld" --root "$root" "$@"
