#!/usr/bin/env python3
"""The program on a real desktop, measured as a user meets it, next to its peers in the same run.

Run by run.sh, which starts the X server, the window manager, the sound server and the
accessibility bus. Needs: PROBE (roz_xprobe), BARE (roz_barewindow), PROGRAM (rozuvururi),
MARKTIMELINE (roz_marktimeline), DATA (the repository's data folder), WORK (a scratch folder),
PULSE_LOG (the server's log); ROZ_BASELINE (a build without the orchestra's marks) is optional.
"""

import array
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import threading
import time
import wave

import servers

RATE = 44100
THRESHOLD = 32768 * 10 ** (-50 / 20)  # -50 dBFS
REPEATS = int(os.environ.get("REPEATS", "10"))
CAPTION = "MIRALUDE - DEEL 4 - ROZUVURURI"
TWIPS_PER_PIXEL = 15
DESIGN = (11895, 8175)

# The orchestra screen's pictures: name, sample, place (left, top, width, height in twips).
PICTURES = [
    ("piccolo", "Piccolo2.mp3", (4800, 3720, 855, 135)),
    ("altviool", "Altviool2.mp3", (5760, 4200, 615, 1575)),
    ("cello", "Cello2.mp3", (8520, 5400, 855, 1815)),
    ("trompet", "Trompet2.mp3", (5640, 1680, 1575, 735)),
    ("tuba", "Tuba2.mp3", (9240, 2400, 975, 1575)),
    ("fagot", "Fagot2.mp3", (7560, 3120, 135, 1575)),
    ("hobo", "Hobo2.mp3", (8640, 2760, 135, 1575)),
    ("klarinet", "Klarinet2.mp3", (5400, 2040, 135, 1335)),
    ("hoorn", "Hoorn2.mp3", (2760, 2760, 1095, 1335)),
    ("contrabas", "Contrabas2.mp3", (10080, 3840, 1215, 2655)),
    ("1e viool", "Viool2.mp3", (1920, 5520, 1215, 1335)),
    ("trombone", "Trombone2.mp3", (7680, 1800, 1215, 1455)),
    ("saxofoon", "Saxofoon2.mp3", (3720, 3360, 1095, 1335)),
    ("dwarsfluit", "Dwarsfluit2.mp3", (6360, 2880, 255, 1095)),
    ("harp", "Harp.wav", (240, 3840, 1335, 1935)),
    ("pauk", "Pauk2.mp3", (3720, 1320, 1335, 1215)),
    ("2e viool", "2Viool.mp3", (2880, 4440, 495, 1335)),
    ("dirigent", "OuvFigaro.mid", (5640, 5640, 1095, 1575)),
]

CUT_SECONDS = 0.4


def log(text):
    print(text, flush=True)


# ---------------------------------------------------------------- the recording of the sink

class Recorder:
    """parec of the null sink's monitor, its frames mapped to the times they sounded.

    The monitor may drop cycles (PipeWire's does, under load): frames then go missing, and a
    mapping over the whole recording would put every later frame too early. So the recording is
    mapped in segments: within one, frame k sounded at t0 + (k - first) / RATE, t0 the earliest
    fit of every chunk's arrival. When the earliest fit of the last quarter second lies later than
    the segment's by more than JUMP, frames went missing in it: a new segment begins there, and
    that quarter second is marked as one whose frames cannot be given a time. A take that needs
    one of those frames is left out and counted (`unsure`)."""

    JUMP = 0.002
    WINDOW = RATE // 4

    def __init__(self):
        self.samples = array.array("h")
        self.segments = []  # (first frame, time of that frame)
        self.uncertain = []  # (first frame, last frame) whose times cannot be told
        self.recent = []  # (frames so far, arrival) of the chunks of the last quarter second
        self.unsure = 0
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=2",
             "--latency-msec=5", "-d", "out.monitor"], stdout=subprocess.PIPE, bufsize=0)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    @property
    def start(self):
        with self.lock:
            return self.segments[0][1] if self.segments else None

    def _read(self):
        pending = b""
        while True:
            data = self.proc.stdout.read(4096)
            if not data:
                return
            arrived = time.monotonic()
            pending += data
            whole = len(pending) - len(pending) % 4
            chunk, pending = pending[:whole], pending[whole:]
            block = array.array("h")
            block.frombytes(chunk)
            with self.lock:
                self.samples.extend(block)
                self._map(len(self.samples) // 2, arrived)

    def _map(self, n, arrived):
        if not self.segments:
            self.segments.append((0, arrived - n / RATE))
            return
        first, t0 = self.segments[-1]
        self.segments[-1] = (first, min(t0, arrived - (n - first) / RATE))
        self.recent.append((n, arrived))
        while self.recent and self.recent[0][0] < n - self.WINDOW:
            self.recent.pop(0)
        if len(self.recent) < 3 or self.recent[0][0] <= first:
            return
        fit = min(a - (k - first) / RATE for k, a in self.recent)
        if fit > self.segments[-1][1] + self.JUMP:
            start = self.recent[0][0]
            self.uncertain.append((max(first, start - self.WINDOW), start))
            self.segments.append((start, min(a - (k - start) / RATE for k, a in self.recent)))
            self.recent = []

    def _frame_at(self, t):
        """The frame that sounded at time t (the first after it, where t fell in frames lost)."""
        for i in range(len(self.segments) - 1, -1, -1):
            first, t0 = self.segments[i]
            if t >= t0 or i == 0:
                k = first + max(0, int((t - t0) * RATE))
                if i + 1 < len(self.segments):
                    k = min(k, self.segments[i + 1][0])
                return k
        return 0

    def _time_of(self, k):
        for first, t0 in reversed(self.segments):
            if k >= first:
                return t0 + (k - first) / RATE
        return self.segments[0][1]

    def _unsure_between(self, a, b):
        return any(first <= b and a <= last for first, last in self.uncertain)

    def drops(self):
        with self.lock:
            return len(self.segments) - 1, sum(
                abs(later[1] - (earlier[1] + (later[0] - earlier[0]) / RATE))
                for earlier, later in zip(self.segments, self.segments[1:]))

    def frames(self):
        with self.lock:
            return len(self.samples) // 2

    def first_loud_after(self, t, within, threshold=THRESHOLD):
        """Time of the first frame above -50 dBFS (or `threshold`) at or after time t, or None
        within `within` s."""
        deadline = time.monotonic() + within + 0.3
        with self.lock:
            begin = k = self._frame_at(t)
        found = None
        while time.monotonic() < deadline + 0.6:
            with self.lock:
                n = len(self.samples) // 2
                s = self.samples
                while found is None and k < n:
                    if abs(s[2 * k]) > threshold or abs(s[2 * k + 1]) > threshold:
                        found = k
                    k += 1
                # Frames lost before the one found show only a quarter second after it.
                if found is not None and (n > found + 2 * self.WINDOW or time.monotonic() >= deadline):
                    if self._unsure_between(begin, found):
                        self.unsure += 1
                        return math.nan
                    return self._time_of(found)
            time.sleep(0.01)
        return None

    def loud_between(self, a, b):
        """Whether any recorded frame from time a to time b lies above -50 dBFS."""
        with self.lock:
            n = len(self.samples) // 2
            first = self._frame_at(a)
            last = min(n, self._frame_at(b) + 1)
            return any(abs(v) > THRESHOLD for v in self.samples[2 * first:2 * last])

    def wait_quiet(self, seconds, within=30):
        """Waits until the last `seconds` of the recording lie under -50 dBFS."""
        need = int(seconds * RATE)
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            with self.lock:
                n = len(self.samples) // 2
                s = self.samples
                loud = any(abs(s[i]) > THRESHOLD for i in range(max(0, 2 * (n - need)), 2 * n))
            if n >= need and not loud:
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


# ---------------------------------------------------------------- the files played

def cut_mp3(source, target, seconds):
    """The MP3's first frames, whole, as far as `seconds` (with its tags and its LAME frame)."""
    data = open(source, "rb").read()
    at = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        at = 10 + size
    rates = {0: 44100, 1: 48000, 2: 32000}
    bitrates = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    frames = 0
    end = at
    while end + 4 <= len(data) and frames * 1152 < seconds * 44100 + 1152:
        h = struct.unpack(">I", data[end:end + 4])[0]
        if (h >> 21) & 0x7FF != 0x7FF:
            break
        bitrate = bitrates[(h >> 12) & 0xF] * 1000
        rate = rates[(h >> 10) & 0x3]
        padding = (h >> 9) & 1
        end += 144 * bitrate // rate + padding
        frames += 1
    open(target, "wb").write(data[:end])


def cut_wav(source, target, seconds):
    with wave.open(source, "rb") as w:
        params = w.getparams()
        frames = w.readframes(int(seconds * w.getframerate()))
    with wave.open(target, "wb") as o:
        o.setparams(params)
        o.writeframes(frames)


def make_click(target):
    with wave.open(target, "wb") as o:
        o.setnchannels(1)
        o.setsampwidth(2)
        o.setframerate(RATE)
        o.writeframes(struct.pack("<%dh" % 220, *([16000] * 220)) + b"\0\0" * 4410)


def midi_events(path):
    """The channel messages of a MIDI file as (seconds, status, data bytes), in time order; the
    tempo changes are honoured."""
    data = open(path, "rb").read()
    tracks, division = struct.unpack(">HH", data[10:14])
    at = 14
    timed = []  # (tick, order, kind, payload)
    order = 0

    def number(data, at):
        value = 0
        while True:
            byte = data[at]
            at += 1
            value = (value << 7) | (byte & 0x7F)
            if byte < 0x80:
                return value, at

    for _ in range(tracks):
        length = struct.unpack(">I", data[at + 4:at + 8])[0]
        at, end = at + 8, at + 8 + length
        tick, status = 0, 0
        while at < end:
            delta, at = number(data, at)
            tick += delta
            if data[at] == 0xFF:
                kind = data[at + 1]
                size, at = number(data, at + 2)
                if kind == 0x51:
                    timed.append((tick, order, "tempo", int.from_bytes(data[at:at + 3], "big")))
                at += size
            elif data[at] in (0xF0, 0xF7):
                size, at = number(data, at + 1)
                at += size
            else:
                if data[at] & 0x80:
                    status = data[at]
                    at += 1
                size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                timed.append((tick, order, "channel", (status, bytes(data[at:at + size]))))
                at += size
            order += 1
    timed.sort()
    events, tempo, last_tick, seconds = [], 500000, 0, 0.0
    for tick, _, kind, payload in timed:
        seconds += (tick - last_tick) * tempo / 1e6 / division
        last_tick = tick
        if kind == "tempo":
            tempo = payload
        else:
            events.append((seconds,) + payload)
    return events


def render_midi(source, target, seconds):
    """The MIDI file's first `seconds` as the program's synth plays them (FluidSynth, the GM
    SoundFont, gain 0.5) into a WAV, for paplay: the conductor's peer with the piece's own attack.
    False when FluidSynth or the SoundFont is missing."""
    import ctypes
    import ctypes.util
    font = next((f for f in ("/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2")
                 if os.path.exists(f)), None)
    name = ctypes.util.find_library("fluidsynth")
    if not font or not name:
        return False
    fl = ctypes.CDLL(name)
    p, i, d = ctypes.c_void_p, ctypes.c_int, ctypes.c_double
    fl.new_fluid_settings.restype = p
    fl.fluid_settings_setnum.argtypes = [p, ctypes.c_char_p, d]
    fl.new_fluid_synth.restype, fl.new_fluid_synth.argtypes = p, [p]
    fl.fluid_synth_sfload.argtypes = [p, ctypes.c_char_p, i]
    fl.fluid_synth_program_change.argtypes = [p, i, i]
    fl.fluid_synth_pitch_bend.argtypes = [p, i, i]
    fl.fluid_synth_cc.argtypes = fl.fluid_synth_noteon.argtypes = [p, i, i, i]
    fl.fluid_synth_noteoff.argtypes = [p, i, i]
    fl.fluid_synth_write_float.argtypes = [p, i, p, i, i, p, i, i]
    for f in ("delete_fluid_synth", "delete_fluid_settings"):
        getattr(fl, f).argtypes = [p]
    settings = fl.new_fluid_settings()
    fl.fluid_settings_setnum(settings, b"synth.sample-rate", float(RATE))
    fl.fluid_settings_setnum(settings, b"synth.gain", 0.5)
    synth = fl.new_fluid_synth(settings)
    fl.fluid_synth_sfload(synth, font.encode(), 1)
    total = int(seconds * RATE)
    left, right = (ctypes.c_float * total)(), (ctypes.c_float * total)()
    done = 0
    for when, status, args in [e for e in midi_events(source) if e[0] < seconds] + [(seconds, 0, b"")]:
        upto = min(total, int(when * RATE))
        if upto > done:
            fl.fluid_synth_write_float(synth, upto - done, ctypes.byref(left, 4 * done), 0, 1,
                                       ctypes.byref(right, 4 * done), 0, 1)
            done = upto
        channel, kind = status & 0x0F, status & 0xF0
        if kind == 0x90 and args[1] > 0:
            fl.fluid_synth_noteon(synth, channel, args[0], args[1])
        elif kind in (0x80, 0x90):
            fl.fluid_synth_noteoff(synth, channel, args[0])
        elif kind == 0xB0:
            fl.fluid_synth_cc(synth, channel, args[0], args[1])
        elif kind == 0xC0:
            fl.fluid_synth_program_change(synth, channel, args[0])
        elif kind == 0xE0:
            fl.fluid_synth_pitch_bend(synth, channel, args[0] | (args[1] << 7))
    fl.delete_fluid_synth(synth)
    fl.delete_fluid_settings(settings)
    clip = lambda v: max(-32767, min(32767, int(v * 32767)))
    frames = array.array("h", (clip(v) for pair in zip(left, right) for v in pair))
    with wave.open(target, "wb") as o:
        o.setnchannels(2)
        o.setsampwidth(2)
        o.setframerate(RATE)
        o.writeframes(frames.tobytes())
    return True


def prepare_work(data, work):
    """A data folder like the shipped one whose samples are their first CUT_SECONDS, so that each
    take ends on its own; their beginnings are the shipped files' byte for byte."""
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(os.path.join(work, "Geluid"))
    shutil.copytree(os.path.join(data, "Data"), os.path.join(work, "Data"))
    for name in os.listdir(os.path.join(data, "Geluid")):
        source = os.path.join(data, "Geluid", name)
        target = os.path.join(work, "Geluid", name)
        if name.endswith(".mp3"):
            cut_mp3(source, target, CUT_SECONDS)
        elif name.endswith(".wav"):
            cut_wav(source, target, CUT_SECONDS)
        else:
            shutil.copy(source, target)
    make_click(os.path.join(work, "click.wav"))
    return render_midi(os.path.join(data, "Geluid", "OuvFigaro.mid"), os.path.join(work, "overture.wav"), CUT_SECONDS)


# ---------------------------------------------------------------- the program and the probe

class Probe:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def click(self, x, y):
        return float(self.ask("click %d %d" % (x, y)))

    def key(self, keys):
        return float(self.ask("key " + keys))

    def key_to_window(self, keys, seconds=5):
        pressed, mapped = map(float, self.ask("keymap %s %g" % (keys, seconds)).split())
        return None if mapped < 0 else (mapped - pressed) * 1000

    def window(self, name, seconds=10):
        answer = self.ask("wait %s %g" % (name.replace(" ", "_"), seconds))
        return None if answer == "none" else tuple(map(int, answer.split()))


def resident_mb(pid):
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    except OSError:
        pass
    return float("nan")


def picture_point(client, place, name):
    x, y, w, h = client
    scale = min(w * TWIPS_PER_PIXEL / DESIGN[0], h * TWIPS_PER_PIXEL / DESIGN[1])
    px = lambda t: round(t * scale / TWIPS_PER_PIXEL)
    area = (px(DESIGN[0]), px(DESIGN[1]))
    ox, oy = x + (w - area[0]) // 2, y + (h - area[1]) // 2
    left, top, width, height = place
    cx, cy = left + width // 2, top + height // 2
    return ox + px(cx), oy + px(cy)


def summary(values):
    """Median and largest of the takes heard; those silent, and those whose time could not be told
    (nan: the monitor lost frames around them), counted apart."""
    good = [v for v in values if v is not None and not math.isnan(v)]
    unsure = sum(1 for v in values if v is not None and math.isnan(v))
    missed = len(values) - len(good) - unsure
    notes = (", %d silent" % missed if missed else "") + (", %d not told" % unsure if unsure else "")
    if not good:
        return "    -  (none of %d%s)" % (len(values), notes)
    return "%6.1f median %6.1f max (n=%d%s)" % (statistics.median(good), max(good), len(good), notes)


def server_clock(name="bench_clock"):
    """(log time, monotonic time) of one moment: a module loaded and unloaded at a known time, so
    that the times in the server's log (seconds since it started) can be set beside the recording's.
    The sink's `name` is one the server's log holds no other of."""
    before = time.monotonic()
    index = subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=" + name],
                           capture_output=True, text=True).stdout.strip()
    after = time.monotonic()
    subprocess.run(["pactl", "unload-module", index], capture_output=True)
    for line in open(os.environ["PULSE_LOG"], errors="replace"):
        if "sink_name=" + name in line and "Loaded" in line:
            return float(line[1:line.index("|")]), (before + after) / 2
    return None


def underruns(clock, recorder, until):
    """Underruns of each stream in the server's debug log, as {stream: [while sounding, at rest,
    after `until`]}, and the times of those while sounding. At rest: the sink was quiet for the
    half second before it (the program's output stops asking for sound a second after its last
    one; the stream then runs dry on purpose, and nothing can be heard missing). While sounding: a
    gap in sound. After `until`: the program was told to end, and its stream ran dry."""
    try:
        lines = open(os.environ["PULSE_LOG"], errors="replace").read().splitlines()
    except OSError:
        return {}, []
    counts, gaps = {}, []
    for line in lines:
        at = line.find("nderrun of '")
        if at < 0:
            continue
        who = line[at + len("nderrun of '"):].rstrip("'")
        kind = 0
        if clock is not None:
            when = clock[1] + float(line[1:line.index("|")]) - clock[0]
            if when > until:
                kind = 2
            elif recorder.loud_between(when - 0.5, when):
                gaps.append((who, when))
            else:
                kind = 1
        counts.setdefault(who, [0, 0, 0])[kind] += 1
    return counts, gaps


def classify(found, recorder, until):
    """Underruns [(stream, monotonic time)] counted as underruns() counts them."""
    counts, gaps = {}, []
    for who, when in found:
        kind = 2 if when > until else 1
        if kind == 1 and recorder.loud_between(when - 0.5, when):
            gaps.append((who, when))
            kind = 0
        counts.setdefault(who, [0, 0, 0])[kind] += 1
    return counts, gaps


# ---------------------------------------------------------------- the orchestra's marks

GLOW_TWIPS = 120  # how far a mark reaches out of its picture (PictureMark::kGlowTwips)
LABEL = (8760, 1200, 2775, 975)  # lblInstrument, whose caption changes at the click
WATCH_SECONDS = 45


def design_rect(client, place):
    """A place in twips as a rectangle of the root window: x, y, w, h."""
    x, y, w, h = client
    scale = min(w * TWIPS_PER_PIXEL / DESIGN[0], h * TWIPS_PER_PIXEL / DESIGN[1])
    px = lambda t: round(t * scale / TWIPS_PER_PIXEL)
    ox, oy = x + (w - px(DESIGN[0])) // 2, y + (h - px(DESIGN[1])) // 2
    left, top, width, height = place
    return ox + px(left), oy + px(top), px(width), px(height), scale


def mark_regions(client):
    """For each instrument picture, the rectangles where its mark shows and no other mark can:
    the picture's place and the glow's reach around it, less the same of every other picture."""
    grown = {}
    for name, _, place in PICTURES:
        x, y, w, h, scale = design_rect(client, place)
        reach = max(5, round(GLOW_TWIPS * scale / TWIPS_PER_PIXEL))
        grown[name] = (x - reach, y - reach, w + 2 * reach, h + 2 * reach)
    lx, ly, lw, lh, _ = design_rect(client, LABEL)
    regions = {}
    for name, (x, y, w, h) in grown.items():
        others = [r for n, r in grown.items() if n != name] + [(lx, ly, lw, lh)]
        xs = sorted({x, x + w} | {v for ox, _, ow, _ in others for v in (ox, ox + ow) if x < v < x + w})
        ys = sorted({y, y + h} | {v for _, oy, _, oh in others for v in (oy, oy + oh) if y < v < y + h})
        cells = []
        for y0, y1 in zip(ys, ys[1:]):
            for x0, x1 in zip(xs, xs[1:]):
                cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
                if not any(ox <= cx < ox + ow and oy <= cy < oy + oh for ox, oy, ow, oh in others):
                    cells.append((x0, y0, x1 - x0, y1 - y0))
        regions[name] = cells
    return regions


def mark_timeline(path):
    """(first note frame, {picture: [(from, to), ...]}) as the program computes them."""
    lines = subprocess.run([os.environ["MARKTIMELINE"], path, str(RATE)], capture_output=True, text=True,
                           check=True).stdout.split("\n")
    first = int(lines[0].split()[1])
    spans = {}
    for line in lines[1:]:
        if line:
            picture, start, end = line.split()
            spans.setdefault(picture, []).append((int(start), int(end)))
    return first, spans


CONTROL = {"piccolo": "picpiccolo", "altviool": "picaltviool", "cello": "piccello", "trompet": "pictrompet",
           "tuba": "picTuba", "fagot": "picfagot", "hobo": "pichobo", "klarinet": "picklarinet",
           "hoorn": "pichoorn", "contrabas": "piccontra", "1e viool": "pic1viool", "trombone": "pictrombone",
           "saxofoon": "picSaxofoon", "dwarsfluit": "picfluit", "harp": "picharp", "pauk": "picslag",
           "2e viool": "pic2viool"}


def measure_marks(probe, recorder, client, work):
    """A click on the conductor, then for WATCH_SECONDS each marked picture's first change on the
    screen against its part's first frame at the sink, and its change back against the part's
    release: {picture: ([on offsets], [off offsets], missed)} in ms."""
    first, timeline = mark_timeline(os.path.join(work, "Geluid", "OuvFigaro.mid"))
    regions = mark_regions(client)
    names = sorted(CONTROL)
    spec = ";".join("%d:%d,%d,%d,%d" % ((i,) + cell) for i, name in enumerate(names) for cell in regions[name])
    x, y = picture_point(client, PICTURES[-1][2], PICTURES[-1][0])
    recorder.wait_quiet(0.3)
    answer = probe.ask("watchclick %d %d %g %s" % (x, y, WATCH_SECONDS, spec)).split()
    pressed = float(answer[0])
    changes = {}
    for i in range(1, len(answer) - 2, 3):
        changes.setdefault(CONTROL[names[int(answer[i + 1])]], []).append((float(answer[i]), answer[i + 2] == "1"))
    # The piece's first note at the sink: its first frame off digital silence.
    sounded = recorder.first_loud_after(pressed, 2, threshold=2)
    px, py = picture_point(client, PICTURES[0][2], PICTURES[0][0])
    probe.click(px, py)  # the next picture cuts the overture
    figures = {}
    if sounded is None:
        return figures
    at_sink = lambda frame: sounded + (frame - first) / RATE

    def nearest(seen, on, at):
        offsets = [(t - at) * 1000 for t, state in seen if state == on and abs(t - at) < 0.5]
        return min(offsets, key=abs) if offsets else None

    for picture, spans in timeline.items():
        seen = changes.get(picture, [])
        ons, offs, missed = [], [], 0
        for start, end in spans:
            if at_sink(end) > pressed + WATCH_SECONDS - 0.5:
                continue
            on, off = nearest(seen, True, at_sink(start)), nearest(seen, False, at_sink(end))
            missed += (on is None) + (off is None)
            if on is not None:
                ons.append(on)
            if off is not None:
                offs.append(off)
        figures[picture] = (ons, offs, missed)
    return figures


def cpu_percent_while_overture(probe, client, pid, seconds=20):
    """The program's processor time, in percent of one core, while the conductor's overture plays
    (from its second second on)."""
    def used():
        fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    x, y = picture_point(client, PICTURES[-1][2], PICTURES[-1][0])
    probe.click(x, y)
    time.sleep(1)
    before, start = used(), time.monotonic()
    time.sleep(seconds)
    percent = 100 * (used() - before) / (time.monotonic() - start)
    px, py = picture_point(client, PICTURES[0][2], PICTURES[0][0])
    probe.click(px, py)
    time.sleep(0.5)
    return percent


def to_the_orchestra(probe):
    """From the introduction to the orchestra screen: the start screen, Het orkest, six Verder."""
    probe.key("alt+v")
    time.sleep(2)
    probe.key_to_window("alt+h")
    time.sleep(0.4)
    for _ in range(6):
        probe.key_to_window("alt+v")
        time.sleep(0.4)
    return probe.window(CAPTION)


def baseline_cpu(probe, work):
    """The same processor time of ROZ_BASELINE, a build without the marks; None without it."""
    baseline = os.environ.get("ROZ_BASELINE")
    if not baseline:
        return None
    program = subprocess.Popen([baseline], cwd=work)
    probe.window(CAPTION, 20)
    time.sleep(1)
    client = to_the_orchestra(probe)
    time.sleep(1)
    percent = cpu_percent_while_overture(probe, client, program.pid)
    program.terminate()
    program.wait()
    return percent


def print_marks(figures, cpu, cpu_baseline):
    log("")
    log("the orchestra's marks while the overture plays: first change on the screen after the part's first")
    log("frame at the sink, and back after its release, ms (median / largest; n = stretches of sound)")
    all_on, all_off, all_missed = [], [], 0
    for picture, (ons, offs, missed) in sorted(figures.items()):
        log("  %-12s n=%3d  on %s  off %s%s" % (picture, len(ons), signed(ons), signed(offs),
                                               "  %d never seen" % missed if missed else ""))
        all_on += ons
        all_off += offs
        all_missed += missed
    log("  %-12s n=%3d  on %s  off %s%s   (aim: within 30 ms)" % ("all", len(all_on), signed(all_on), signed(all_off),
                                                              "  %d never seen" % all_missed if all_missed else ""))
    if not figures:
        log("  the overture was not heard")
    log("processor time of the program while the overture plays, %% of one core: with the marks %.2f" % cpu
        + ("" if cpu_baseline is None else ", without (ROZ_BASELINE) %.2f, the marks add %+.2f" % (cpu_baseline, cpu - cpu_baseline)))


def signed(values):
    if not values:
        return "     -    /     -   "
    largest = max(values, key=abs)
    return "%+6.1f / %+6.1f" % (statistics.median(values), largest)


def main():
    probe = Probe(os.environ["PROBE"])
    work = os.environ["WORK"]
    rendered = prepare_work(os.environ["DATA"], work)
    recorder = Recorder()
    clock = server_clock() if servers.KIND == "pulseaudio" else None
    time.sleep(3)  # streams run slow in the server's first seconds
    figures = {}

    # Peers: paplay of each sample file and of a click, under the same recording.
    peers = [player for player, _ in servers.players("")]
    log("%s of the same files, on %s ..." % (" and ".join(peers), servers.KIND))
    peer = {}
    for rep in range(REPEATS):
        for name, sample, _ in PICTURES + [("click", "../click.wav", None)]:
            if sample.endswith(".mid"):
                if not rendered:
                    continue
                sample = "../overture.wav"
            for player, command in servers.players(os.path.join(work, "Geluid", sample)):
                recorder.wait_quiet(0.15)
                started = time.monotonic()
                subprocess.run(command, check=False, stderr=subprocess.DEVNULL)
                heard = recorder.first_loud_after(started, 2)
                peer.setdefault((player, name), []).append(None if heard is None else (heard - started) * 1000)
    if not rendered:
        for player in peers:
            peer[(player, "dirigent")] = peer[(player, "click")]


    # The bare Qt window: Alt+V to the next window mapped.
    log("a bare Qt window ...")
    bare = subprocess.Popen([os.environ["BARE"]])
    probe.window("Bare window 1")
    time.sleep(1)
    bare_change = []
    for rep in range(max(REPEATS, 20)):
        bare_change.append(probe.key_to_window("alt+v"))
        time.sleep(0.3)
    bare_rss = resident_mb(bare.pid)
    bare.terminate()
    bare.wait()

    # The program.
    log("the program ...")
    program = subprocess.Popen([os.environ["PROGRAM"]], cwd=work)
    program_started = time.monotonic()
    memory = []

    def remember(point):
        time.sleep(1.0)
        memory.append((point, resident_mb(program.pid)))

    probe.window(CAPTION, 20)  # the introduction, after the splash
    time.sleep(1)
    remember("introduction")
    probe.key("alt+v")
    time.sleep(2)
    remember("start screen with music")

    changes = []

    def lesson(first, keep=True):
        """Het orkest, the six Verder to the orchestra screen; every change timed."""
        t = probe.key_to_window("alt+h")
        time.sleep(0.4)
        if first:
            remember("lesson screen 1")
        for screen in range(2, 8):
            changes.append(probe.key_to_window("alt+v"))
            time.sleep(0.4)
            if first:
                remember("lesson screen %d" % screen if screen < 7 else "orchestra screen")

    lesson(True)
    client = probe.window(CAPTION)
    clicks = {}
    recorder.wait_quiet(0.3)
    for rep in range(REPEATS):
        for name, sample, place in PICTURES:
            x, y = picture_point(client, place, name)
            recorder.wait_quiet(0.15)
            clicked = probe.click(x, y)
            heard = recorder.first_loud_after(clicked, 2)
            clicks.setdefault(name, []).append(None if heard is None else (heard - clicked) * 1000)
            if sample.endswith(".mid"):
                if rep == 0:
                    time.sleep(8)
                    memory.append(("the conductor's overture, 8 s in", resident_mb(program.pid)))
                else:
                    time.sleep(0.3)
                # the next picture cuts the overture
                px, py = picture_point(client, PICTURES[0][2], PICTURES[0][0])
                probe.click(px, py)
        if rep == 0:
            remember("every instrument once")
    # The server's floor again while the program's stream is open, right after a click: the sink
    # then runs at the low latency that stream asked for.
    open_floor = []
    for rep in range(REPEATS):
        x, y = picture_point(client, PICTURES[0][2], PICTURES[0][0])
        probe.click(x, y)
        time.sleep(0.5)
        recorder.wait_quiet(0.15)
        started = time.monotonic()
        subprocess.run(["paplay", os.path.join(work, "click.wav")], check=False, stderr=subprocess.DEVNULL)
        heard = recorder.first_loud_after(started, 2)
        open_floor.append(None if heard is None else (heard - started) * 1000)
    marks = measure_marks(probe, recorder, client, work)
    marks_cpu = cpu_percent_while_overture(probe, client, program.pid)
    probe.key("alt+s")
    time.sleep(1.5)
    remember("start screen after the orchestra")

    # The word list and its help, from lesson screen 1.
    probe.key_to_window("alt+h")
    time.sleep(0.5)
    probe.key_to_window("alt+w")
    remember("word list")
    probe.key_to_window("alt+h")
    remember("help")
    probe.key_to_window("alt+s")
    time.sleep(0.3)
    probe.key_to_window("alt+s")
    time.sleep(0.3)
    for screen in range(6):
        changes.append(probe.key_to_window("alt+v"))
        time.sleep(0.4)
    probe.key_to_window("alt+s")
    time.sleep(0.5)
    # The information screens and the agreement.
    probe.key_to_window("alt+m")
    remember("information")
    probe.key_to_window("alt+d")
    remember("objectives")
    probe.key_to_window("alt+s")
    time.sleep(0.3)
    probe.key_to_window("alt+s")
    time.sleep(0.5)
    probe.key_to_window("alt+v")
    remember("agreement")
    probe.key_to_window("alt+a")
    time.sleep(0.5)
    # Five lessons back to back.
    for run in range(5):
        lesson(False)
        probe.key_to_window("alt+s")
        remember("start screen after lesson %d" % (run + 2))

    program_ended = time.monotonic()
    program.terminate()
    program.wait()
    marks_cpu_baseline = baseline_cpu(probe, work)
    recorder.stop()

    # The server's processor time, without the recording (whose short buffer costs the server
    # more than any player): with nothing playing, with each of its own players playing music (the
    # overture's first seconds, as the program's synth plays them), and with the program's
    # background music on the start screen.
    log("the server's processor time ...")
    serving = {}

    def server_load(what, seconds=10.0):
        before, started = servers.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        serving[what] = 100 * (servers.cpu_seconds() - before) / (time.monotonic() - started)

    time.sleep(2)
    server_load("nothing playing")
    music = os.path.join(work, "music.wav")
    if render_midi(os.path.join(os.environ["DATA"], "Geluid", "OuvFigaro.mid"), music, 14):
        for player, command in servers.players(music):
            playing = subprocess.Popen(command, stderr=subprocess.DEVNULL)
            time.sleep(1)
            server_load(player + " of music")
            playing.terminate()
            playing.wait()
    program = subprocess.Popen([os.environ["PROGRAM"]], cwd=work)
    probe.window(CAPTION, 20)
    time.sleep(1)
    probe.key("alt+v")
    time.sleep(2)
    server_load("the program's music")
    program.terminate()
    program.wait()
    probe.ask("quit")

    # ------------------------------------------------------------ figures
    log("")
    log("click -> first frame above -50 dBFS at the sink, ms, on %s (program | %s of the same file | over each)"
        % (servers.KIND, " | ".join(peers)))
    overs = {player: [] for player in peers}
    for name, sample, _ in PICTURES:
        ours = [v for v in clicks.get(name, []) if v is not None and not math.isnan(v)]
        line = "  %-10s %-16s program %s" % (name, sample, summary(clicks.get(name, [])))
        over_text = ""
        for player in peers:
            theirs = [v for v in peer.get((player, name), []) if v is not None and not math.isnan(v)]
            over = statistics.median(ours) - statistics.median(theirs) if ours and theirs else float("nan")
            overs[player].append(over)
            line += " | %s %s" % ("click" if name == "dirigent" and not rendered else player, summary(peer.get((player, name), [])))
            over_text += " %+6.1f" % over
        log(line + " |" + over_text)
    for player in peers:
        log("  click floor (%s of a 5 ms click): %s" % (player, summary(peer[(player, "click")])))
    log("  the same with the program's stream open: %s" % summary(open_floor))
    for player in peers:
        good = [o for o in overs[player] if not math.isnan(o)]
        if good:
            log("  over %s: median %+.1f, max %+.1f ms over the eighteen" % (player, statistics.median(good), max(good)))
    drops, lost = recorder.drops()
    log("  the recording was mapped anew %d times (%.1f ms of shifts in all: frames the monitor dropped, or a"
        " recorder held up for a quarter second); %d takes needed frames whose time could not be told and are"
        " left out" % (drops, 1000 * lost, recorder.unsure))
    log("")
    log("the sound server's processor time (%s: %s), %% of one core:" % (
        servers.KIND, ", ".join(open("/proc/%d/comm" % p).read().strip() if os.path.exists("/proc/%d/comm" % p) else str(p)
                                for p in servers.pids())))
    for what, percent in serving.items():
        log("  %-28s %5.2f" % (what, percent))
    print_marks(marks, marks_cpu, marks_cpu_baseline)
    log("")
    log("Alt+V -> next screen mapped, ms: program %s | bare Qt window %s" % (summary(changes), summary(bare_change)))
    log("")
    log("resident memory, MB (bare Qt window: %.1f)" % bare_rss)
    for point, mb in memory:
        log("  %-36s %6.1f" % (point, mb))
    log("  highest %6.1f" % max(mb for _, mb in memory))
    log("")
    counts, gaps = underruns(clock, recorder, program_ended) if servers.KIND == "pulseaudio" else \
        classify(servers.pipewire_underruns(), recorder, program_ended)
    log("underruns in the sound server's log, by stream (while sounding / at rest / as the program ended):")
    for who, (sounding, resting, ending) in sorted(counts.items()):
        log("  %-24s %3d / %d / %d" % (who, sounding, resting, ending))
    if not counts:
        log("  none")
    for who, when in gaps:
        log("  a gap in %s %.2f s after the program started" % (who, when - program_started))
    log("  (the program's stream is named ROZUVURURI; it runs dry on purpose each time its output rests,")
    log("   a second after its last sound)")


# ---------------------------------------------------------------- holes at sample cuts

CUT_CLICKS = int(os.environ.get("CUT_CLICKS", "68"))
CUT_APART = 1.3  # seconds from one click on an instrument to the next, which cuts its sample
HOLE_FRAMES = RATE // 1000  # a millisecond of silence at the sink


def prepare_cut_work(data, work):
    """The shipped sounds whole: every sample sounds for about ten seconds, with no silent frame
    before its last tenth of a second, so that each click cuts one that sounds."""
    if os.path.exists(work):
        shutil.rmtree(work)
    for folder in ("Geluid", "Data"):
        shutil.copytree(os.path.join(data, folder), os.path.join(work, folder))


def busy_cores():
    """A busy loop on every core the benchmark may use, at the program's own priority."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in os.sched_getaffinity(0)]


def silent_runs(recorder, a, b):
    """The runs of at least HOLE_FRAMES silent frames (both channels 0) from time a to time b, as
    (time of the run's first frame, frames)."""
    with recorder.lock:
        first = recorder._frame_at(a)
        last = min(len(recorder.samples) // 2, recorder._frame_at(b))
        samples = recorder.samples[2 * first:2 * last]
    found, length = [], 0
    for k in range(len(samples) // 2 + 1):
        if k < len(samples) // 2 and samples[2 * k] == 0 and samples[2 * k + 1] == 0:
            length += 1
            continue
        if length >= HOLE_FRAMES:
            found.append((first + k - length, length))
        length = 0
    with recorder.lock:
        return [(recorder._time_of(frame), length) for frame, length in found]


def click_instruments(probe, client, count):
    """Clicks the seventeen instruments in turn, CUT_APART apart; the times of the clicks."""
    instruments = [picture for picture in PICTURES if not picture[1].endswith(".mid")]
    times, begin = [], time.monotonic()
    for i in range(count):
        time.sleep(max(0.0, begin + i * CUT_APART - time.monotonic()))
        x, y = picture_point(client, instruments[i % len(instruments)][2], None)
        times.append(probe.click(x, y))
    time.sleep(CUT_APART)
    return times


def holes_at_cuts(recorder, times):
    """For each click that cut a sample that sounded: the longest silent run from 0.1 s before it
    to 0.3 s after it (0 when none), where the cut sample gives way to the new one (the recording's
    times may be a few tens of milliseconds off the clicks'); and the runs found later inside the
    new sample, up to 0.1 s before the next click."""
    at_cuts, inside = [], []
    for i, clicked in enumerate(times):
        if i == 0 or not recorder.loud_between(clicked - 0.15, clicked - 0.1):
            continue
        until = times[i + 1] - 0.1 if i + 1 < len(times) else clicked + CUT_APART
        runs = silent_runs(recorder, clicked - 0.1, until)
        at_cuts.append(max([n for t, n in runs if t < clicked + 0.3], default=0))
        inside += [n for t, n in runs if t >= clicked + 0.3]
    return at_cuts, inside


def server_underruns(clock, a, b):
    """Underruns of the program's stream in the server's log between times a and b."""
    if clock is None:
        return None
    count = 0
    for line in open(os.environ["PULSE_LOG"], errors="replace"):
        if "nderrun of 'ROZUVURURI'" in line:
            when = clock[1] + float(line[1:line.index("|")]) - clock[0]
            count += a <= when <= b
    return count


def cut_holes():
    """The program on the orchestra screen with the shipped samples, an instrument clicked every
    1.3 s, first on a machine at rest and then with every core busy: the holes of silence between
    the sample a click cuts and the one it starts, as recorded at the sink."""
    log("")
    log("holes at sample cuts ...")
    probe = Probe(os.environ["PROBE"])
    work = os.environ["WORK"] + "-cuts"
    prepare_cut_work(os.environ["DATA"], work)
    recorder = Recorder()
    clock = server_clock("cut_clock")
    time.sleep(3)  # streams run slow in the server's first seconds
    program = subprocess.Popen([os.environ["PROGRAM"]], cwd=work)
    series, hogs = [], []
    try:
        probe.window(CAPTION, 20)
        time.sleep(1)
        probe.key("alt+v")
        time.sleep(2)
        probe.key_to_window("alt+h")
        for _ in range(6):
            time.sleep(0.4)
            probe.key_to_window("alt+v")
        time.sleep(1)
        client = probe.window(CAPTION)
        if client is None:
            log("  the orchestra screen was not found")
            return
        for name, load in (("at rest", False), ("every core busy", True)):
            hogs = busy_cores() if load else []
            time.sleep(1 if load else 0)
            begin = time.monotonic()
            times = click_instruments(probe, client, CUT_CLICKS)
            series.append((name, len(hogs), times, begin, time.monotonic()))
            for hog in hogs:
                hog.kill()
                hog.wait()
            hogs = []
    finally:
        for hog in hogs:
            hog.kill()
        program.terminate()
        program.wait()
        recorder.stop()
        probe.ask("quit")

    log("holes at sample cuts: a click on an instrument every %.1f s, each cutting the sample before it;"
        % CUT_APART)
    log("a hole is a run of %d or more silent frames at the sink (1 ms) from 0.1 s before the click to 0.3 s after"
        % HOLE_FRAMES)
    for name, cores, times, begin, end in series:
        at_cuts, inside = holes_at_cuts(recorder, times)
        holes = [n for n in at_cuts if n]
        longest = "%.1f ms" % (max(holes) * 1000 / RATE) if holes else "-"
        underruns = server_underruns(clock, begin, end)
        log("  %-16s %3d of %d cuts with a hole (longest %s); holes inside samples: %d; server underruns: %s%s" % (
            name, len(holes), len(at_cuts), longest, len(inside), "?" if underruns is None else underruns,
            " (%d busy loops)" % cores if cores else ""))


if __name__ == "__main__":
    main()
    cut_holes()
