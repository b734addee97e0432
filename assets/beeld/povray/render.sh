#!/bin/sh
# Renders orkest.png, the master of the orchestra photograph (700 x 361), from
# orkest.pov. The same sources give the same bytes on every run: one render
# thread (radiosity sampled by several threads depends on their timing), no
# antialiasing jitter, no random seeds taken from the clock, and the time
# stamps POV-Ray writes into the PNG are taken out afterwards.
#
#   sh assets/beeld/povray/render.sh
#
# About six minutes of one core (340 s of CPU time); needs Debian's povray (3.7)
# and python3.
set -eu

cd "$(dirname "$0")"
command -v povray >/dev/null || { echo "render.sh: povray is not installed" >&2; exit 1; }

# POV-Ray may only write into the current folder (its default I/O security).
raw=.orkest-render.png
trap 'rm -f "$raw"' EXIT

# +AM2 +R3: adaptive antialiasing up to 9 x 9 rays where neighbouring pixels
# differ, which keeps the bows, strings and wall slats clean at this size.
nice -n 10 povray +Iorkest.pov +O"$raw" +FN8 +W700 +H361 -D -V -GS -GR -GD \
    +WT1 +A0.03 +AM2 +R3 -J

# Copy the PNG chunk by chunk, leaving out the time stamp (tIME) and the text
# chunks with the render date and machine (tEXt, zTXt, iTXt).
python3 - "$raw" orkest.png <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
out, pos = [data[:8]], 8
while pos < len(data):
    length = struct.unpack('>I', data[pos:pos + 4])[0]
    kind = data[pos + 4:pos + 8]
    end = pos + 12 + length
    if kind not in (b'tIME', b'tEXt', b'zTXt', b'iTXt'):
        out.append(data[pos:end])
    pos = end
open(sys.argv[2], 'wb').write(b''.join(out))
EOF
echo "render.sh: wrote $(pwd)/orkest.png"
