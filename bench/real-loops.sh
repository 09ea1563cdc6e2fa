#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How the loop measure and the loop finder fare on real recordings: the melodic samples of
# Debian's FluidR3 General MIDI SoundFont, and of TimGM6mb where the archive has it, each exported
# by sf2-to-wav.py with its designer's loop in its smpl chunk.
#
#   1. SorvaneLoopSeams measures the designers' loops as they are and with their ends a frame
#      off (what the seam's limits are calibrated on), then takes each loop away, finds one in
#      the audio and measures it against the designer's.
#   2. The same samples with their loops taken out of their smpl chunks are mapped by
#      sorvane-batch --map=files, a dry run, without and with --find-loops: the time each takes,
#      and what the second says of the loops.
#
#   bench/real-loops.sh [SORVANE_BATCH [SORVANE_LOOP_SEAMS]]
#
# Both default to the build's. Installs fluid-soundfont-gm if missing. Some 30 s a bank here.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

scriptName=real-loops.sh
. "$here/recordings.sh"
find_batch "${1:-}"

seams="${2:-$root/build/bench/SorvaneLoopSeams}"
if [[ ! -x "$seams" ]]; then
    echo "real-loops.sh: no SorvaneLoopSeams: build it (cmake --build build --target SorvaneLoopSeams) or name it" >&2
    exit 1
fi

banks=()
if [[ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ]] || install_soundfont fluid-soundfont-gm; then
    banks+=("FluidR3:/usr/share/sounds/sf2/FluidR3_GM.sf2")
fi
if [[ -f /usr/share/sounds/sf2/TimGM6mb.sf2 ]] || install_soundfont timgm6mb-soundfont; then
    banks+=("TimGM6mb:/usr/share/sounds/sf2/TimGM6mb.sf2")
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for bank in "${banks[@]}"; do
    name="${bank%%:*}"
    soundfont="${bank#*:}"
    python3 "$here/sf2-to-wav.py" "$soundfont" "$work/$name" 2> /dev/null

    echo "== $name"
    "$seams" "$work/$name"

    # The loops taken out: each smpl chunk keeps its note and tuning, and counts no loop.
    python3 - "$work/$name" "$work/$name-unlooped" << 'EOF'
import os
import shutil
import struct
import sys

source, target = sys.argv[1:3]
for folder, _, names in os.walk(source):
    for name in names:
        path = os.path.join(folder, name)
        out = os.path.join(target, os.path.relpath(path, source))
        os.makedirs(os.path.dirname(out), exist_ok=True)
        if not name.endswith(".wav"):
            shutil.copyfile(path, out)
            continue
        data = open(path, "rb").read()
        chunks, at = [], 12
        while at + 8 <= len(data):
            cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
            body = data[at + 8:at + 8 + size]
            if cid == b"smpl":
                body = body[:28] + struct.pack("<II", 0, 0)
            chunks.append(cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b""))
            at += 8 + size + (size % 2)
        riff = b"WAVE" + b"".join(chunks)
        open(out, "wb").write(b"RIFF" + struct.pack("<I", len(riff)) + riff)
EOF

    started="$(now)"
    run_batch --map=files --dry-run --recursive "$work/$name-unlooped"
    plain="$(elapsed "$started")"
    started="$(now)"
    run_batch --map=files --find-loops --dry-run --recursive "$work/$name-unlooped"
    finding="$(elapsed "$started")"
    samples="$(find "$work/$name-unlooped" -name '*.wav' | wc -l)"
    found="$(grep -c ': a loop found in its sustain' "$work/err" || true)"
    crossfaded="$(grep -c 'crossfaded over' "$work/err" || true)"
    none="$(grep -c ': no loop: ' "$work/err" || true)"
    echo
    echo "sorvane-batch --map=files --dry-run on the $samples samples without their loops: $plain;"
    echo "with --find-loops: $finding, $found loops found ($crossfaded crossfaded), $none samples without one:"
    grep -o ': no loop: .*' "$work/err" | sort | uniq -c || true
    echo
done
