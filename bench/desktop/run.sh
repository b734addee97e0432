#!/usr/bin/env bash
# The program on a real desktop: its own X server (Xvfb) with a window manager (openbox), its own
# sound server with a null sink (PulseAudio, or PipeWire with WirePlumber and its PulseAudio
# service, as a GNOME or Plasma desktop on Debian 13 has it), and an accessibility bus, none of
# the user's touched. Drives the program with real key presses and clicks and prints each figure
# next to its peer: the server's own players (paplay; and pw-play on PipeWire) of the same files.
#
#   bash bench/desktop/run.sh [--server pulseaudio|pipewire] [BUILD_DIR] [DISPLAY_NUMBER]
#
# BUILD_DIR (default build/release) is configured and its program and helpers built; the
# environment's ROZ_PROGRAM, when set, is measured instead of that build's program (another
# build to compare with). REPEATS (default 10) sets how often each figure is taken. ROZ_BASELINE,
# when set, is a build of the program without the orchestra screen's marks, whose processor time
# while the overture plays is taken in the same run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
server=pulseaudio
if [ "${1:-}" = --server ]; then
  server=${2:-}
  shift 2 || true
fi
case "$server" in
  pulseaudio) tools="pulseaudio parec paplay" ;;
  pipewire) tools="pipewire wireplumber dbus-daemon pw-play parec paplay" ;;
  *) echo "usage: $0 [--server pulseaudio|pipewire] [BUILD_DIR] [DISPLAY_NUMBER]" >&2; exit 2 ;;
esac
build=${1:-$root/build/release}
number=${2:-71}
for tool in Xvfb openbox dbus-run-session $tools; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (xvfb openbox pulseaudio pulseaudio-utils pipewire pipewire-bin wireplumber dbus)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROZ_BUILD_SOUND_GENERATOR=OFF
fi
cmake --build "$build" --target rozuvururi roz_xprobe roz_barewindow roz_marktimeline
build=$(cd "$build" && pwd)

scratch=$(mktemp -d /tmp/roz-desktop-bench.XXXXXX)
export XDG_RUNTIME_DIR=/tmp/roz-$server-perf-$number
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export DISPLAY=:$number
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
server_pids=()
if [ "$server" = pulseaudio ]; then
  # Debug level: the server logs every underrun of a stream.
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-level=debug --log-time=1 --log-target=file:"$scratch/pulse.log" \
    --load="module-null-sink sink_name=out" --load="module-native-protocol-unix auth-anonymous=1" &
  pids+=($!) server_pids+=($!)
else
  # The configuration of the tests' own PipeWire: a null sink "out", no devices. The daemon logs
  # the graph's xruns, its PulseAudio service the underruns of its streams.
  conf=$root/tests/support/soundservers
  PIPEWIRE_DEBUG=3 pipewire -c "$conf/pipewire.conf" >"$scratch/pipewire.log" 2>&1 &
  pids+=($!) server_pids+=($!)
  for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
  pids+=($!)
  DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" HOME=$scratch wireplumber >"$scratch/wireplumber.log" 2>&1 &
  pids+=($!) server_pids+=($!)
  PIPEWIRE_DEBUG=3 pipewire -c "$conf/pipewire-pulse.conf" >"$scratch/pulse.log" 2>&1 &
  pids+=($!) server_pids+=($!)
  export PIPEWIRE_LOG=$scratch/pipewire.log
fi
for _ in $(seq 100); do [ "$(pactl get-default-sink 2>/dev/null)" = out ] && break; sleep 0.1; done
export SERVER=$server SERVER_PIDS="${server_pids[*]}"

export PROBE="$build/bench/desktop/roz_xprobe" BARE="$build/bench/desktop/roz_barewindow" MARKTIMELINE="$build/bench/desktop/roz_marktimeline"
export PROGRAM="${ROZ_PROGRAM:-$build/src/app/rozuvururi}" DATA="$root/data" WORK="$scratch/work" PULSE_LOG="$scratch/pulse.log"
# The accessibility bus, as on a desktop where a screen reader may listen.
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
dbus-run-session -- python3 "$root/bench/desktop/desktop_bench.py"
