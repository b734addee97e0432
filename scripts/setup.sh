#!/usr/bin/env bash
# Installs the Debian packages ROZUVURURI needs, on Debian 12 (bookworm) and 13 (trixie).
#
#   bash scripts/setup.sh run     what building and running the program needs (the default)
#   bash scripts/setup.sh test    that, and what the tests, benchmarks, fuzz targets, the Debian
#                                 package's checks and the Debian 13 test system need
#
# Safe to run again: it only installs what is missing, and does nothing when nothing is. It never
# removes a package: where apt would, it refuses and changes nothing.
set -euo pipefail

purpose=${1:-run}
case "$purpose" in
  run|test) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

# The release decides the names where they differ.
release=unknown
if [ -r /etc/os-release ]; then
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
fi
case "$release" in
  bookworm|trixie) ;;
  *) echo "setup: this is not Debian 12 or 13 ($release); trying the Debian 13 names" >&2 ;;
esac

run_packages=(
  # build
  g++ cmake ninja-build pkg-config
  # user interface; the icons of the desktop's menu are drawn from the program's SVG icon
  qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-liberation
  # sound: MIDI, MP3, WAV, resampling, audio output
  libfluidsynth-dev fluid-soundfont-gm libmpg123-dev libsndfile1-dev libsamplerate0-dev libsdl2-dev
)

test_packages=(
  # a compiler cache shared by the builds of the test command
  ccache
  # regenerating and checking the shipped sounds
  libmp3lame-dev
  # regenerating and checking the shipped pictures
  libgif-dev
  # benchmarks
  libbenchmark-dev
  # fuzz targets: clang with libFuzzer and the sanitizers' runtime (the versioned package behind
  # libclang-rt-dev is libclang-rt-14-dev on Debian 12; on 13 the runtime is libclang-rt-19-dev)
  clang libclang-rt-dev
  # the accessibility check reads the program over the accessibility bus, as a screen reader does
  dbus-daemon at-spi2-core python3-pyatspi xvfb
  # the Debian package (shlibdeps) and its checks
  dpkg-dev file lintian desktop-file-utils appstream
  # the package's test looks for the program's window on a display in memory
  xdotool
  # the window system test: a Wayland compositor without a display, with and without XWayland,
  # Qt's Wayland plugin, and xprop to read the hints the program gives its windows
  weston xwayland qt6-wayland x11-utils
  # and GNOME's compositor, whose X window manager a GNOME session has
  mutter
  # and KDE Plasma's, KWin (its style and common files are not pulled in), with wmctrl to ask a
  # window manager to restore a window
  kwin-wayland kwin-common kwin-style-breeze
  wmctrl
  # the desktop benchmark: a window manager, a sound server with a null sink, real key presses
  openbox pulseaudio pulseaudio-utils libxtst-dev
  # the sound-server tests and the desktop benchmark on a PipeWire of their own: the daemon with
  # its PulseAudio protocol module, WirePlumber, pw-play; and ALSA's PulseAudio plug-in
  pipewire pipewire-bin wireplumber libasound2-plugins
)
# Where PulseAudio cannot be installed without removing what is there (Debian 13 with
# pipewire-audio, as GNOME and Plasma have it: pipewire-pulse conflicts with pulseaudio), the
# tests run on PipeWire alone and it is left out.
optional_packages=(pulseaudio)
# The Debian 13 test system is made with debootstrap where the test command runs, not inside
# that system itself.
if [ "${ROZ_SETUP_IN_CHROOT:-0}" != 1 ]; then
  test_packages+=(debootstrap)
fi

packages=("${run_packages[@]}")
if [ "$purpose" = test ]; then
  packages+=("${test_packages[@]}")
fi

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
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq

# What apt would remove to install these: nothing, or the script refuses. A package that may be
# left out is left out instead, with a word why.
removals() {
  apt-get -s -o Debug::NoLocking=1 install --no-install-recommends "$@" 2>&1 | sed -n 's/^Remv \([^ ]*\).*/\1/p'
}
removed=$(removals "${missing[@]}")
for optional in "${optional_packages[@]}"; do
  if [ -n "$removed" ] && printf '%s\n' "${missing[@]}" | grep -qx "$optional"; then
    kept=()
    for p in "${missing[@]}"; do [ "$p" = "$optional" ] || kept+=("$p"); done
    without=$(removals "${kept[@]}")
    if [ -z "$without" ]; then
      echo "setup: not installing $optional: apt would remove $(echo $removed) for it; the tests that need it are left out" >&2
      missing=("${kept[@]}")
      removed=
    fi
  fi
done
if [ -n "$removed" ]; then
  echo "setup: refusing to install ${missing[*]}: apt would remove $(echo $removed). Nothing was changed." >&2
  exit 1
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
# --no-remove: apt stops rather than remove anything, should the simulation have missed it.
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends --no-remove "${missing[@]}"
