#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The General MIDI SoundFonts Debian ships, imported whole by sorvane-batch --import, against
# FluidSynth playing the fonts themselves: the time to import a font against copying its bytes,
# and for the notes tried of each melodic preset (bank 0), at full velocity, the pitch each
# sounds (cents from the note) and its level (dBFS over 50 to 550 ms), FluidSynth's with reverb
# and chorus off at a gain of 1, and the imported preset's by sorvane-batch --render; and every
# loop's seam by the loop measure. Prints a summary a font and a line a note. Skips with a word where FluidSynth or a font is missing.
# Usage: soundfont-import.sh BUILD_FOLDER [NOTES] (NOTES "48 60 72" unless given)
set -euo pipefail
build="$(cd "$1" && pwd)"
notes="${2:-48 60 72}"
batch="$build/sorvane-batch"
compare="$build/bench/SorvaneSoundFontCompare"

if ! command -v fluidsynth > /dev/null; then
    echo "  (skipped: FluidSynth is missing; apt-get install fluidsynth)"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for font in /usr/share/sounds/sf2/FluidR3_GM.sf2 /usr/share/sounds/sf2/TimGM6mb.sf2; do
    [ -f "$font" ] || { echo "  (skipped: $font is missing)"; continue; }
    name="$(basename "$font" .sf2)"
    rm -rf "$work/out" "$work/copy" && mkdir -p "$work/out"
    # Both timings start from a font in the page cache and nothing else waiting to be written, and
    # end with their bytes on the disk: the import syncs what it writes, so the copy is synced too.
    cat "$font" > /dev/null
    sync
    start=$(date +%s.%N)
    "$batch" --import --quiet --output="$work/out" "$font" 2> "$work/notices.txt"
    imported=$(echo "$(date +%s.%N) - $start" | bc)
    sync
    start=$(date +%s.%N)
    cp "$font" "$work/copy"
    sync "$work/copy"
    copied=$(echo "$(date +%s.%N) - $start" | bc)
    echo "$name: import $(printf %.2f "$imported") s, copy and sync $(printf %.2f "$copied") s" \
        "($(echo "$imported / $copied" | bc -l | xargs printf %.1f) times)," \
        "$(ls "$work/out/$name"/*.dspreset | wc -l) presets, $(ls "$work/out/$name/Samples" | wc -l) samples"
    echo "$name: $("$compare" --loops "$work/out/$name")"

    # One MIDI file for FluidSynth: each preset's notes, each held 1 s, 2 s apart.
    ls "$work/out/$name" | sed -n 's/^000-\([0-9]*\) .*\.dspreset$/\1/p' > "$work/programs.txt"
    python3 - "$work/reference.mid" "$work/programs.txt" $notes << 'PY'
import struct, sys
out, programs, notes = sys.argv[1], [int(p) for p in open(sys.argv[2])], [int(n) for n in sys.argv[3:]]
events, last = b"", 0
def var(v):
    b = [v & 0x7F]; v >>= 7
    while v: b.insert(0, (v & 0x7F) | 0x80); v >>= 7
    return bytes(b)
def at(tick, data):
    global events, last
    events += var(tick - last) + data; last = tick
t = 0
for p in programs:
    for n in notes:
        at(t, bytes([0xC0, p])); at(t, bytes([0x90, n, 127])); at(t + 960, bytes([0x80, n, 0])); t += 1920
at(t + 960, b"\xff\x2f\x00")
track = b"MTrk" + struct.pack(">I", len(events)) + events
open(out, "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + track)
PY
    fluidsynth -ni -q -g 1 -r 44100 -R 0 -C 0 -F "$work/reference.wav" "$font" "$work/reference.mid" > /dev/null 2>&1

    index=0
    : > "$work/figures.txt"
    while read -r program; do
        preset="$(ls "$work/out/$name"/000-"$program"\ *.dspreset | head -1)"
        for note in $notes; do
            offset=$((index * 2))
            index=$((index + 1))
            "$batch" --render="$note:127:1" --release=0.5 --rate=44100 --output="$work/ours.wav" "$preset" > /dev/null 2>&1 || continue
            read -r refCents ourCents refDb ourDb < <("$compare" "$work/reference.wav" "$work/ours.wav" "$note" "$offset")
            echo "$program $note $refCents $ourCents $refDb $ourDb" >> "$work/figures.txt"
        done
    done < "$work/programs.txt"

    python3 - "$work/figures.txt" "$name" << 'PY'
import sys, statistics
rows = [l.split() for l in open(sys.argv[1])]
pitched = [(float(r[3]) - float(r[2])) for r in rows if r[2] != "-" and r[3] != "-"]
levels = [(float(r[5]) - float(r[4])) for r in rows if float(r[4]) > -90 and float(r[5]) > -90]
print(f"{sys.argv[2]}: {len(rows)} notes; pitch against FluidSynth on {len(pitched)} pitched:"
      f" median |difference| {statistics.median(abs(p) for p in pitched):.2f} cents,"
      f" {sum(abs(p) <= 1 for p in pitched)} within 1 cent, {sum(abs(p) <= 10 for p in pitched)} within 10;"
      f" level on {len(levels)}: median {statistics.median(levels):+.2f} dB,"
      f" {sum(abs(l - statistics.median(levels)) <= 1 for l in levels)} within 1 dB of the median,"
      f" {sum(abs(l) <= 1 for l in levels)} within 1 dB")
for r in rows:
    print("  program %s note %s: cents %s / %s, dB %s / %s" % tuple(r))
PY
done
