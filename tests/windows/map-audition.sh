#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SorvaneMap.exe heard under Wine: Wine's ALSA driver plays the window's audio device (WASAPI, as
# on Windows) into ALSA's file plugin, the default device of an ~/.asoundrc of the test's own, and
# a click on a key of the drawn keyboard is heard in that file as a note at an equal-tempered
# pitch, silent before the click and after the release.
# Usage: map-audition.sh <Wine prefix> <SorvaneMap.exe> <path to the Linux SorvaneWriteTones> <folder for artefacts>
set -euo pipefail

prefix=$1
program=$2
writeTones=$3
artefacts=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ ! -x "$writeTones" ]; then
    echo "map-audition: the Linux build's $writeTones is missing; scripts/windows.sh builds it" >&2
    exit 77
fi

scriptName=map-audition
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
rm -f "$artefacts"/*.png "$artefacts"/*.txt "$artefacts"/*.wav
failureDetails() {
    import -window root "$artefacts/failure.png" 2>/dev/null || true
    log "the screen at the failure: $artefacts/failure.png; what the window printed:"
    cat "$artefacts/output.txt" >&2 2>/dev/null || true
}

# The file plugin writes what the device plays as a WAV file until the device closes.
export HOME="$work/home"
mkdir -p "$HOME"
cat > "$HOME/.asoundrc" << ASOUNDRC
pcm.!default {
    type file
    slave.pcm "null"
    file "$work/heard.wav"
    format "wav"
}
ASOUNDRC
# Wine's ALSA driver rather than the first it tries (PulseAudio, with no server here).
"$wine" "$prefix" reg.exe add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f > /dev/null 2>&1 ||
    fail "Wine's audio driver could not be set"

mkdir -p "$work/Tone"
"$writeTones" "$work/Tone/Tone A4.wav" 69
windowsFolder=$("$wine" "$prefix" winepath.exe -w "$work/Tone" 2> /dev/null | tr -d '\r')

hasWindow() { [ -n "$(windowsOf sorvanemap.exe "Sorvane Map")" ]; }
startUntilWindow 60 "$artefacts/output.txt" hasWindow "$wine" "$prefix" "$program" "$windowsFolder" ||
    fail "no window titled Sorvane Map"
waitFor 30 test -s "$work/heard.wav" || fail "the window's audio never reached ALSA's default device"
# The plan's player is built a moment after the folder is read.
sleep 2
# The window as it is now: the one first found can be gone by the time the device has opened.
settleWindow sorvanemap.exe "Sorvane Map" "$artefacts/output.txt"

# The middle of the drawn keyboard, from the window's layout, as tests/map-audition.sh finds it:
# the map takes 52% of the height below the labels less the inspector's band of 104 pixels.
viewWidth=$((width - 194))
viewHeight=$(((height - 126 - 104) * 52 / 100))
[ $viewHeight -ge 200 ] || viewHeight=200
xdo mousemove --window "$window" $((186 + viewWidth / 2)) $((118 + viewHeight - 11))
import -window root "$artefacts/before-click.png" 2>/dev/null || true
clickedAt=$(stat -c %s "$work/heard.wav")
xdo mousedown 1
sleep 0.4
xdo mouseup 1
sleep 1.5
kill "$appPid" 2> /dev/null || true
wait "$appPid" 2> /dev/null || true
appPid=
cp "$work/heard.wav" "$artefacts/heard.wav"

python3 - "$artefacts/heard.wav" "$clickedAt" << 'ANALYSIS' || fail "the click was not heard as a note (see above)"
import math, struct, sys

# The plugin's header is written as the device opens, so its lengths are not to be trusted: the
# format is read from it, and the samples to the file's end.
data = open(sys.argv[1], "rb").read()
clicked_at = int(sys.argv[2])
fmt = data.index(b"fmt ")
tag, channels, rate = struct.unpack("<HHI", data[fmt + 8:fmt + 16])
bits = struct.unpack("<H", data[fmt + 22:fmt + 24])[0]
start = data.index(b"data") + 8
width = bits // 8
frame = width * channels
count = (len(data) - start) // frame
if tag == 3 or (tag == 0xFFFE and bits == 32 and data[fmt + 32:fmt + 34] == b"\x03\x00"):
    samples = struct.unpack("<%df" % (count * channels), data[start:start + count * frame])
elif bits == 16:
    samples = [s / 32768.0 for s in struct.unpack("<%dh" % (count * channels), data[start:start + count * frame])]
elif bits == 32:
    samples = [s / 2147483648.0 for s in struct.unpack("<%di" % (count * channels), data[start:start + count * frame])]
else:
    sys.exit("a format of %d bits (tag %d) the test does not read" % (bits, tag))
audio = samples[0::channels]
print("%d Hz, %d channels, %d bits (tag %d): %.2f s" % (rate, channels, bits, tag, len(audio) / rate))
click = max(0, (clicked_at - start) // frame)
block = rate // 100
levels = [max(abs(s) for s in audio[i:i + block]) for i in range(0, len(audio) - block, block)]
loud = [i for i, level in enumerate(levels) if level > 0.02]
if not loud:
    sys.exit("nothing was heard: the loudest hundredth of a second peaks at %.5f" % max(levels))
first, last = loud[0], loud[-1]
print("heard from %.2f s to %.2f s (the click at %.2f s), peak %.3f" % (first / 100, (last + 1) / 100, click / rate, max(levels)))
if first * block < click - rate // 10:
    sys.exit("it sounded before the click")
if last > len(levels) - 30:
    sys.exit("it still sounded at the end of the recording, long after the release")

# The period by autocorrelation over a piece past the attack, refined between lags.
begin = (first + 5) * block
piece = audio[begin:begin + 2048]
def correlation(lag):
    return sum(piece[i] * piece[i + lag] for i in range(len(piece) - lag))
lags = range(rate // 1500, rate // 60)
values = [correlation(lag) for lag in lags]
best = max(values)
index = next(i for i, v in enumerate(values) if v > 0.9 * best and 0 < i < len(values) - 1
             and v >= values[i - 1] and v >= values[i + 1])
a, b, c = values[index - 1], values[index], values[index + 1]
period = lags[index] + 0.5 * (a - c) / (a - 2 * b + c)
hertz = rate / period
note = 69 + 12 * math.log2(hertz / 440.0)
cents = 100 * (note - round(note))
print("heard %.2f Hz: note %d %+.1f cents" % (hertz, round(note), cents))
if abs(cents) > 5:
    sys.exit("the note is not at an equal-tempered pitch")
ANALYSIS
log "passed"
