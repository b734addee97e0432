#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing ROZUVURURI needs.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # user interface
  qt6-base-dev qt6-translations-l10n fonts-liberation
  # sound: MIDI, MP3, WAV, resampling, audio output
  libfluidsynth-dev fluid-soundfont-gm libmpg123-dev libsndfile1-dev libsamplerate0-dev libsdl2-dev
  # regenerating the shipped sounds
  libmp3lame-dev
  # regenerating the shipped pictures; drawing the desktop's icons from the program's icon
  qt6-svg-dev libgif-dev
  # benchmarks
  libbenchmark-dev
  # fuzz targets: clang with libFuzzer and the sanitizers' runtime
  clang libclang-rt-14-dev
  # the accessibility check reads the program over the accessibility bus, as a screen reader does
  dbus-daemon at-spi2-core python3-pyatspi xvfb
  # the Debian package (shlibdeps) and its checks
  dpkg-dev file lintian desktop-file-utils appstream
  # the package's test looks for the program's window on a display in memory
  xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
