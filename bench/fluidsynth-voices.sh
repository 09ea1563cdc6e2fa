#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# FluidSynth's cost per voice on this machine, as the reference for the player's: Debian's
# FluidSynth renders 128 voices of a looped organ from its FluidR3 SoundFont at 48 kHz, as fast
# as it can, to a file, held for SECONDS and for three times as long; the difference in time, over
# the voices it reports sounding and the difference in frames rendered, is its time a voice a
# frame, without the SoundFont's loading and the release after the notes end. Reverb and chorus
# are off, as the player has neither; its default interpolation (4th order) and its best (7th)
# are both timed. Skips with a word where FluidSynth or the SoundFont is missing: nothing depends
# on it.
# Usage: fluidsynth-voices.sh [SECONDS] (10 unless given)
set -euo pipefail
seconds="${1:-10}"
soundFont=/usr/share/sounds/sf2/FluidR3_GM.sf2

if ! command -v fluidsynth > /dev/null || [ ! -f "$soundFont" ]; then
    echo "  (skipped: FluidSynth or $soundFont is missing; apt-get install fluidsynth fluid-soundfont-gm)"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Two type-0 MIDI files: every key on two channels held from the start, for SECONDS and for three
# times as long; a polyphony of 128 keeps 128 voices of them, as not every key has a zone.
python3 - "$work" "$seconds" << 'EOF'
import struct, sys
work, seconds = sys.argv[1], float(sys.argv[2])
division = 480  # ticks a quarter note, at the default 120 bpm: 960 ticks a second

def varLength(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)

def midiFile(name, held):
    # Church Organ: looped, it sustains as long as held.
    track = varLength(0) + bytes([0xC0, 19]) + varLength(0) + bytes([0xC1, 19])
    for channel in range(2):
        for key in range(128):
            track += varLength(0) + bytes([0x90 | channel, key, 100])
    # The notes end, as FluidSynth's player renders on while any sounds.
    for channel in range(2):
        for key in range(128):
            track += varLength(int(held * 960) if channel == 0 and key == 0 else 0) + bytes([0x80 | channel, key, 0])
    track += varLength(0) + bytes([0xFF, 0x2F, 0x00])
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, division)
    with open(f"{work}/{name}", "wb") as f:
        f.write(header + b"MTrk" + struct.pack(">I", len(track)) + track)

midiFile("short.mid", seconds)
midiFile("long.mid", 3 * seconds)
EOF

# The median of three renders' wall times, in microseconds; the verbose log of the last in
# $work/log and its frames in $work/frames.
render()
{
    local midi="$1" interpolation="$2" times=()
    printf 'interp %s\n' "$interpolation" > "$work/commands"

    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        fluidsynth -ni -q -f "$work/commands" -F "$work/out.wav" -r 48000 -R 0 -C 0 -o synth.polyphony=128 \
            -o synth.cpu-cores=1 -o synth.verbose=1 "$soundFont" "$work/$midi" > "$work/log" 2>&1
        end=$(date +%s%N)
        times+=("$(((end - start) / 1000))")
    done

    python3 -c "import wave, sys; print(wave.open(sys.argv[1]).getnframes())" "$work/out.wav" > "$work/frames"
    printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

for interpolation in 4 7; do
    short=$(render short.mid "$interpolation")
    shortFrames=$(cat "$work/frames")
    long=$(render long.mid "$interpolation")
    longFrames=$(cat "$work/frames")
    # The first note-off's line ends with the number of voices sounding then.
    voices=$(grep -a '^fluidsynth: noteoff' "$work/log" | head -1 | awk '{ print $NF }')
    python3 - "$short" "$long" "$shortFrames" "$longFrames" "$voices" "$interpolation" << 'EOF'
import sys
short, long, shortFrames, longFrames, voices, interpolation = (int(v) for v in sys.argv[1:])
frames = longFrames - shortFrames
perVoiceFrame = (long - short) * 1000.0 / voices / frames
print(f"  FluidSynth, interpolation of order {interpolation}: {voices} voices at 48 kHz, "
      f"{frames / 48000.0:.0f} s more of them in {(long - short) / 1e6:.2f} s more: "
      f"{perVoiceFrame:.1f} ns a voice a frame, {100.0 * (long - short) / (frames / 48000.0 * 1e6):.1f}% of one core")
EOF
done
