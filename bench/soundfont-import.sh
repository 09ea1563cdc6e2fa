#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The General MIDI SoundFonts Debian ships, imported whole by sorvane-batch --import, against
# FluidSynth playing the fonts themselves: the time to import a font against copying its bytes,
# and for the notes tried of each melodic preset (bank 0), at each velocity tried, the pitch each
# sounds (cents from the note) and its level (dBFS over 50 to 550 ms), FluidSynth's with reverb
# and chorus off at a gain of 1, and the imported preset's by sorvane-batch --render; and every
# loop's seam by the loop measure. Prints a summary a font and a line a note. Skips with a word
# where FluidSynth or a font is missing.
#
# Each note is marked with what its zones do that the preset cannot (sf2-zones.py says which:
# vibrato, a filter sweeping, a resonance the low-pass effect cannot say, tremolo, an envelope's
# hold or decay, modulators, detuned zones), and with a standing filter, which the preset carries
# as its low-pass effect, so that its notes' misses are counted apart. The pitch is compared on the notes whose reference holds one pitch (neither
# vibrato nor detuned zones), the others counted; the level on every note; each miss counted
# under its causes. The velocity response is each note's level at a lower velocity against its
# own at 127.
# Usage: soundfont-import.sh BUILD_FOLDER [NOTES] [VELOCITIES] (NOTES "48 60 72" and VELOCITIES
#        "127 64 32" unless given); KEEP=DIR keeps the figures and renderings there.
set -euo pipefail
build="$(cd "$1" && pwd)"
notes="${2:-48 60 72}"
velocities="${3:-127 64 32}"
here="$(cd "$(dirname "$0")" && pwd)"
batch="$build/sorvane-batch"
compare="$build/bench/SorvaneSoundFontCompare"

if ! command -v fluidsynth > /dev/null; then
    echo "  (skipped: FluidSynth is missing; apt-get install fluidsynth)"
    exit 0
fi

if [ -n "${KEEP:-}" ]; then
    work="$KEEP" && mkdir -p "$work"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi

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

    # One MIDI file for FluidSynth: each preset's notes at each velocity, each held 1 s, 2 s apart.
    ls "$work/out/$name" | sed -n 's/^000-\([0-9]*\) .*\.dspreset$/\1/p' > "$work/programs.txt"
    python3 - "$work/reference.mid" "$work/programs.txt" "$notes" "$velocities" << 'PY'
import struct, sys
out, programs = sys.argv[1], [int(p) for p in open(sys.argv[2])]
notes, velocities = [int(n) for n in sys.argv[3].split()], [int(v) for v in sys.argv[4].split()]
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
        for v in velocities:
            at(t, bytes([0xC0, p])); at(t, bytes([0x90, n, v])); at(t + 960, bytes([0x80, n, 0])); t += 1920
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
            for velocity in $velocities; do
                offset=$((index * 2))
                index=$((index + 1))
                "$batch" --render="$note:$velocity:1" --release=0.5 --rate=44100 --output="$work/ours.wav" "$preset" \
                    > /dev/null 2>&1 || continue
                read -r refCents ourCents refDb ourDb < <("$compare" "$work/reference.wav" "$work/ours.wav" "$note" "$offset")
                echo "$program $note $velocity $refCents $ourCents $refDb $ourDb" >> "$work/figures.txt"
            done
        done
    done < "$work/programs.txt"

    python3 "$here/sf2-zones.py" "$font" "$work/figures.txt" > "$work/$name.figures"
    python3 - "$work/$name.figures" "$name" << 'PY'
import sys, statistics
name = sys.argv[2]
rows = [(l.split(None, 8) + [""])[:9] for l in open(sys.argv[1])]
def cents(r): return float(r[4]) - float(r[3])
def level(r): return float(r[6]) - float(r[5])
def causes(r): return [] if r[7] == "-" else r[7].split(",")
unsteady = {"vibrato", "detuned"}
kinds = ("filter", "resonance", "sweep", "tremolo", "envelope", "vibrato", "modulators", "detuned")
def byCause(misses):
    return ("".join(f" {c} {sum(c in causes(r) for r in misses)}," for c in kinds)
            + f" nothing of these {sum(not causes(r) for r in misses)}")
full = [r for r in rows if r[2] == "127"]
pitched = [r for r in full if r[3] != "-" and r[4] != "-"]
steady = [r for r in pitched if not unsteady & set(causes(r))]
heard = [r for r in full if float(r[5]) > -90 and float(r[6]) > -90]
print(f"{name}: {len(full)} notes at velocity 127; pitch against FluidSynth on {len(steady)} of {len(pitched)} pitched"
      f" ({len(pitched) - len(steady)} whose reference holds no one pitch left out: vibrato or detuned zones):"
      f" median |difference| {statistics.median(abs(cents(r)) for r in steady):.2f} cents,"
      f" {sum(abs(cents(r)) <= 1 for r in steady)} within 1 cent, {sum(abs(cents(r)) <= 10 for r in steady)} within 10;"
      f" of the {sum(abs(cents(r)) > 1 for r in steady)} further, by what their zones do:"
      + byCause([r for r in steady if abs(cents(r)) > 1])
      + f"; on all {len(pitched)} pitched, {sum(abs(cents(r)) <= 1 for r in pitched)} within 1 cent")
misses = [r for r in heard if abs(level(r)) > 1]
print(f"{name}: level on {len(heard)}: median {statistics.median(level(r) for r in heard):+.2f} dB,"
      f" {len(heard) - len(misses)} within 1 dB; of the {len(misses)} further, by what their zones do:" + byCause(misses))
for velocity in sorted({r[2] for r in rows} - {"127"}, key=int, reverse=True):
    at127 = {(r[0], r[1]): r for r in heard}
    pairs = [(at127[(r[0], r[1])], r) for r in rows if r[2] == velocity and (r[0], r[1]) in at127
             and float(r[5]) > -90 and float(r[6]) > -90]
    drops = [(float(a[5]) - float(b[5]), float(a[6]) - float(b[6])) for a, b in pairs]
    if drops:
        print(f"{name}: velocity {velocity} against 127 on {len(drops)} notes: FluidSynth's level down a median"
              f" {statistics.median(d[0] for d in drops):.2f} dB, the preset's {statistics.median(d[1] for d in drops):.2f} dB;"
              f" {sum(abs(d[0] - d[1]) <= 1 for d in drops)} within 1 dB of the reference's drop")
for r in rows:
    # A miss marked with its zones: the pitch at any velocity, the level at 127 (below it, every
    # note misses by the velocity's curve).
    mark = (" *" if (r[3] != "-" and r[4] != "-" and abs(cents(r)) > 1)
            or (r[2] == "127" and float(r[5]) > -90 and float(r[6]) > -90 and abs(level(r)) > 1) else "")
    print("  program %s note %s velocity %s: cents %s / %s, dB %s / %s: %s%s" % (*r[:8], mark))
    if mark:
        print("    " + r[8].rstrip())
PY
done
