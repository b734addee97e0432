#!/usr/bin/env bash
# Builds and tests ROZUVURURI in a Debian 13 (trixie) system of its own, made with debootstrap
# (minbase, from the mirror this machine uses) plus what `scripts/setup.sh test` installs there:
# the whole suite as built for use (warnings as errors), the whole suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the Debian package made there, installed, started and
# removed again.
#
#   bash scripts/test-debian13.sh            as root, or through sudo
#
# The system is kept in /var/cache/rozuvururi/trixie (ROZ_CACHE_DIR changes the folder) and
# used again by the next run once it was completed; setup then only installs what is missing.
# ROZ_DEBIAN13_FRESH=1 makes it anew. Its build folders stay inside it, so a later run only
# builds what changed; the compiler cache (ccache) in /var/cache/rozuvururi/ccache is shared
# with the builds of scripts/test.sh.
#
# The source tree is seen inside read-only. /proc, /sys, /dev and /dev/pts are mounted into the
# system only while it runs and are undone on every way out (also when the run is cut short);
# nothing under the system is removed while anything is mounted there, and removal never leaves
# its file system.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=ROZ_CACHE_DIR,ROZ_DEBIAN13_FRESH,ROZ_JOBS,CCACHE_DIR,CCACHE_MAXSIZE bash "$0" "$@"
fi

cache=${ROZ_CACHE_DIR:-/var/cache/rozuvururi}
system=$cache/trixie
marker=$system/.rozuvururi-complete
ccache_dir=${CCACHE_DIR:-$cache/ccache}
jobs=${ROZ_JOBS:-$(nproc)}
suite=trixie
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

step_start=$SECONDS
step() {
  echo "debian13: $* (at $((SECONDS - step_start)) s)"
}

mkdir -p "$cache" "$ccache_dir"
# One run at a time uses the system.
exec 9>"$cache/trixie.lock"
flock 9

# Every mount point under the system, deepest first.
mounts_under() {
  local target
  findmnt -rn -o TARGET | while read -r target; do
    # findmnt escapes blanks as \x20; the system's own path has none.
    case "$target" in
      "$system"/*) echo "$target" ;;
    esac
  done | sort -r
}

# The processes that run inside the system.
processes_inside() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$system" ]; then
      echo "$pid"
    fi
  done
}

# Ends what still runs inside the system (a test's X server, say), then undoes every mount; a
# mount still busy is detached from the tree at once (lazily), so nothing can reach through it.
undo_mounts() {
  local pids target
  pids=$(processes_inside)
  if [ -n "$pids" ]; then
    kill -TERM $pids 2>/dev/null || true
    for _ in $(seq 50); do
      pids=$(processes_inside)
      [ -z "$pids" ] && break
      sleep 0.1
    done
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  for target in $(mounts_under); do
    umount "$target" 2>/dev/null || umount --lazy "$target" || true
  done
}

remove_system() {
  undo_mounts
  if [ -n "$(mounts_under)" ]; then
    echo "debian13: still mounted under $system, not removing it:" >&2
    mounts_under >&2
    exit 1
  fi
  if mountpoint -q "$system"; then
    echo "debian13: $system is itself a mount point, not removing it" >&2
    exit 1
  fi
  rm -rf --one-file-system "$system"
}

on_exit() {
  local status=$?
  trap - EXIT INT TERM
  undo_mounts
  exit $status
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A mount into the system that sends no mount or unmount back to the machine's own tree.
mount_into() {
  local target=$system$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mount --make-rslave "$target"
}

# What runs inside: a clean environment, the shared compiler cache. It runs as a job of its own
# so that an interruption (INT, TERM) reaches the traps at once, not when the job ends.
inside() {
  chroot "$system" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CCACHE_DIR=/var/cache/ccache CCACHE_BASEDIR=/src CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}" \
    DEBIAN_FRONTEND=noninteractive \
    "$@" &
  wait $!
}

# A system is complete when a run finished setting it up and no package was left half installed
# since (a later setup cut short, say).
complete() {
  [ -e "$marker" ] && [ -x "$system/usr/bin/apt-get" ] && [ -z "$(chroot "$system" dpkg --audit 2>&1)" ]
}

undo_mounts
if [ "${ROZ_DEBIAN13_FRESH:-0}" = 1 ] || ! complete; then
  if [ -e "$system" ]; then
    step "removing the unfinished or old system"
    remove_system
  fi
  step "making the system (debootstrap --variant=minbase $suite, $mirror)"
  debootstrap --variant=minbase "$suite" "$system" "$mirror" >"$cache/debootstrap.log" 2>&1 &
  wait $! || {
    tail -n 30 "$cache/debootstrap.log"
    exit 1
  }
  # Packages installed there start no services.
  printf '#!/bin/sh\nexit 101\n' >"$system/usr/sbin/policy-rc.d"
  chmod 755 "$system/usr/sbin/policy-rc.d"
else
  step "using the system made on $(cat "$marker")"
fi

cp /etc/resolv.conf "$system/etc/resolv.conf"
mount_into /proc -t proc proc
mount_into /sys -t sysfs -o ro sysfs
mount_into /dev --bind /dev
mount_into /dev/pts --bind /dev/pts
mount_into /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
mount_into /var/cache/ccache --bind "$ccache_dir"
mount_into /src --bind "$root"
mount -o remount,bind,ro "$system/src"

step "setup inside"
inside env ROZ_SETUP_IN_CHROOT=1 bash /src/scripts/setup.sh test >"$cache/setup.log" 2>&1 || {
  tail -n 30 "$cache/setup.log"
  exit 1
}
if [ ! -e "$marker" ]; then
  date -u '+%Y-%m-%d %H:%M UTC' >"$marker"
fi

# The build folders are kept for the next run from the same tree. A run from another tree starts
# them anew: its files may be older than what was built from the last one (an older checkout),
# and the build would then take what it made before for up to date. The compiler cache keeps
# that cheap.
if [ "$(cat "$system/build/.source" 2>/dev/null)" != "$root" ]; then
  step "new build folders for $root"
  rm -rf --one-file-system "$system/build"
  mkdir -p "$system/build"
  echo "$root" >"$system/build/.source"
fi

# A build that fails ends the run; a suite that fails is noted, and the run goes on.
failed=()
# A build of CMakePresets.json, in /build/<preset> inside the system.
build_and_test() {
  local build=/build/$1
  step "configuring and building $build"
  inside cmake -S /src --preset "$1" -B "$build" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  inside cmake --build "$build" -j "$jobs"
  step "testing $build"
  inside ctest --test-dir "$build" --output-on-failure -j "$jobs" || failed+=("the suite in $build")
}

build_and_test test
build_and_test sanitize

# clang (19 there) with warnings as errors: the fuzz targets, each run over its seeds.
step "configuring and building the fuzz targets with clang"
inside cmake -S /src --preset fuzz -B /build/fuzz \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
inside cmake --build /build/fuzz -j "$jobs" --target roz_fuzzers
step "running the fuzz targets over their seeds"
inside bash -euo pipefail -c '
  while read -r name seeds dict; do
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 /build/fuzz/fuzzers/$name -runs=0 "$seeds" >/build/fuzz/$name.seeds.log 2>&1 ||
      { tail -n 40 /build/fuzz/$name.seeds.log; echo "debian13: $name failed on its seeds"; exit 1; }
  done </build/fuzz/fuzzers.txt
' || failed+=("the fuzz targets on their seeds")

step "the Debian package: made, installed, started, removed"
inside bash -euo pipefail -c '
  out=/build/package-made
  rm -rf "$out"
  mkdir -p "$out"
  cpack -G DEB --config /build/test/CPackConfig.cmake -B "$out" >/dev/null
  rm -rf "$out/_CPack_Packages"
  debs=("$out"/*.deb)
  names=()
  for deb in "${debs[@]}"; do
    names+=("$(dpkg-deb -f "$deb" Package)")
  done
  echo "debian13: installing ${names[*]}"
  apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null
  rozuvururi --version
  # The installed program shows a window on a display of its own and ends on request.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$displayfile" >/dev/null 2>&1 &
  server=$!
  trap "kill $server 2>/dev/null || true" EXIT
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  display=:$(cat "$displayfile")
  XDG_RUNTIME_DIR=$(mktemp -d) SDL_AUDIODRIVER=dummy DISPLAY=$display rozuvururi &
  program=$!
  DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --pid "$program" >/dev/null
  sleep 1
  kill -TERM "$program"
  wait "$program"
  echo "debian13: the installed program showed its window and ended cleanly"
  apt-get remove --purge -y -qq "${names[@]}" >/dev/null
  for name in "${names[@]}"; do
    if dpkg-query -W -f="\${Status}" "$name" 2>/dev/null | grep -q installed; then
      echo "debian13: $name is still installed" >&2
      exit 1
    fi
  done
  if [ -e /usr/bin/rozuvururi ] || [ -e /usr/share/rozuvururi ] || [ -e /usr/libexec/rozuvururi ]; then
    echo "debian13: the removed package left files behind" >&2
    exit 1
  fi
  echo "debian13: removed cleanly"
' || failed+=("the Debian package")

step "done"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'debian13: FAILED: %s\n' "${failed[@]}"
  exit 1
fi
