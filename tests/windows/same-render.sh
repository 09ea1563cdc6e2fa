#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the same notes from the same tones with the Linux build's sorvane-batch and with the
# Windows build's sorvane-batch.exe under Wine, and checks that the two WAV files agree within
# -90 dB: the largest difference of any sample against the Linux render's peak. The renders are a
# chord from a folder's plan, its notes pitched between the tones' roots, one of them tuned by its
# audio; a note held well past the end of its tone, on a crossfaded loop, from a preset written by
# hand; and a note between two roots at another rate than the tones'. Both renders of each are kept
# in the artefacts.
# Usage: same-render.sh <Linux sorvane-batch> <Linux tone writer> <Wine prefix> <sorvane-batch.exe> <folder for artefacts>
set -euo pipefail

linuxTool=$1
toneWriter=$2
prefix=$3
windowsTool=$4
artefacts=$5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bound=-90

for tool in "$linuxTool" "$toneWriter"; do
    if [ ! -x "$tool" ]; then
        echo "same-render: the Linux build's $tool is missing; scripts/windows.sh builds it" >&2
        exit 77
    fi
done

scriptName=same-render
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"

# Tones of 0.6 s, the G a fifth of a semitone sharp, and a preset that loops the C with a
# crossfade, laid out here rather than written by the program under test.
tones="$work/Tones $(printf '\xc3\xa9')"
mkdir "$tones"
"$toneWriter" "$tones/Tone C3.wav" 48 "$tones/Tone C4.wav" 60 "$tones/Tone G4.wav" 67.2 || fail "the tones could not be written"
cat > "$tones/Looped.dspreset" << 'EOF'
<DecentSampler>
  <groups attack="0.005" release="0.3">
    <group>
      <sample path="Tone C4.wav" rootNote="60" loNote="0" hiNote="127" loopStart="6000" loopEnd="18000" loopEnabled="true" loopCrossfade="2000"/>
    </group>
  </groups>
</DecentSampler>
EOF
windowsTones=$("$wine" "$prefix" winepath.exe -w "$tones" 2> /dev/null | tr -d '\r')
windowsArtefacts=$("$wine" "$prefix" winepath.exe -w "$artefacts" 2> /dev/null | tr -d '\r')

# render <name> <operand within the tones' folder, or nothing for the folder> <seconds that must
# sound in the Linux render, as START:END> <options>...: renders with both builds and compares.
render() {
    local name=$1 operand=$2 sounding=$3 status=0
    shift 3
    rm -f "$artefacts/$name-linux.wav" "$artefacts/$name-windows.wav"
    "$linuxTool" "$@" --output="$artefacts/$name-linux.wav" "$tones${operand:+/$operand}" > "$work/linux.log" 2>&1 ||
        { cat "$work/linux.log" >&2; fail "the Linux build failed to render $name"; }
    "$wine" "$prefix" "$windowsTool" "$@" --output="$windowsArtefacts\\$name-windows.wav" "$windowsTones${operand:+\\$operand}" > "$work/windows.log" 2>&1 ||
        { cat "$work/windows.log" >&2; fail "the Windows build failed to render $name"; }
    python3 "$here/wav-difference.py" --sounding="$sounding" "$artefacts/$name-linux.wav" "$artefacts/$name-windows.wav" "$bound" > "$work/difference.log" 2>&1 ||
        status=$?
    sed "s/^/$scriptName: $name: /" "$work/difference.log"
    [ "$status" = 0 ] || fail "the Windows build's render of $name ($*) differs from the Linux build's by more than $bound dB, or cannot be compared: both are in $artefacts"
}

render chord "" 0.1:0.4 --map=auto --render=C4:100:0.4,E4:80:0.4,Bb4:127:0.4 --release=0.5
render looped Looped.dspreset 1.2:1.8 --render=61:110:1.8 --release=0.4
render between "" 0.05:0.2 --map=auto --render=F#3:90:0.25 --rate=48000
