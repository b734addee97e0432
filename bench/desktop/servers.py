"""The sound server the desktop benchmark runs on, PulseAudio or PipeWire, as run.sh started it:
its processes' processor time, the players that are its own peers of the program (paplay, and
pw-play on PipeWire), and the underruns its logs tell of.

run.sh passes SERVER (pulseaudio or pipewire), SERVER_PIDS (the server's processes, blank
separated) and the logs: PULSE_LOG (PulseAudio's, or PipeWire's PulseAudio service's) and, on
PipeWire, PIPEWIRE_LOG (the daemon's).
"""

import os
import re

KIND = os.environ.get("SERVER", "pulseaudio")
TICKS = os.sysconf("SC_CLK_TCK")


def pids():
    return [int(p) for p in os.environ.get("SERVER_PIDS", "").split()]


def cpu_seconds():
    """Processor time the server's processes have used so far, user and system."""
    total = 0.0
    for pid in pids():
        try:
            fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / TICKS
        except (OSError, IndexError, ValueError):
            pass
    return total


def players(path):
    """The server's own players of a file, as (name, command)."""
    found = [("paplay", ["paplay", path])]
    if KIND == "pipewire":
        # pw-play asks for 100 ms by default; the program's own stream asks for one period.
        found.append(("pw-play", ["pw-play", path]))
    return found


# PipeWire's logs carry the monotonic clock's seconds ("[W][01342.127063] ..."), as
# time.monotonic() does; PulseAudio's the seconds since it started, set beside it by the caller.
_PIPEWIRE_TIME = re.compile(r"^\[[A-Z]\]\[\s*(\d+\.\d+)\]")
_XRUN = re.compile(r"\(([^()]+)-\d+\) XRun!")
_PULSE_SERVICE_UNDERRUN = re.compile(r"\] \[([^\[\]]+)\]:? (?:UNDERFLOW|underrun)")


def pipewire_underruns():
    """[(stream, monotonic time)] of the underruns PipeWire logged: a node the graph waited for in
    vain (the daemon's "XRun!"), and a PulseAudio stream of its service that ran dry."""
    found = []
    for name, pattern in (("PIPEWIRE_LOG", _XRUN), ("PULSE_LOG", _PULSE_SERVICE_UNDERRUN)):
        try:
            lines = open(os.environ[name], errors="replace").read().splitlines()
        except (KeyError, OSError):
            continue
        for line in lines:
            when, who = _PIPEWIRE_TIME.match(line), pattern.search(line)
            if when and who:
                found.append((who.group(1), float(when.group(1))))
    return found
