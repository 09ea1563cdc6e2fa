#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sorvane Map heard in a real window under a virtual display: its output device is a JACK server
# of the test's own on the dummy driver, which keeps time as a sound card does, chosen in the
# settings the window reads at start; a recorder takes what it plays. A click on a key of the
# drawn keyboard is heard in the recording as a note at an equal-tempered pitch, and the
# recording is silent before the click and after the note's release.
# Usage: map-audition.sh <path to sorvane-map> <path to SorvaneWriteTones> <folder for artefacts>
set -euo pipefail

# JACK keeps its servers in a registry in /dev/shm, whose entries a server that was killed (a run
# cut short) leaves behind until no server can start: the run's server, the window and the
# recorder get a /dev/shm of their own, where the system lets the test make one.
if [ -z "${SORVANE_OWN_SHM:-}" ]; then
    export SORVANE_OWN_SHM=1
    # shellcheck disable=SC2016 # expanded by the shell inside the namespaces
    ownShm='mount -t tmpfs -o size=256m tmpfs /dev/shm && exec "$0" "$@"'
    for namespaces in "--mount" "--user --map-root-user --mount"; do
        # shellcheck disable=SC2086 # the options are words of their own
        if unshare $namespaces --propagation private sh -c 'mount -t tmpfs tmpfs /dev/shm' 2> /dev/null; then
            # shellcheck disable=SC2086
            exec unshare $namespaces --propagation private sh -c "$ownShm" "$0" "$@"
        fi
    done
fi

program=$1
writeTones=$2
artefacts=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=map-audition
. "$here/helpers.sh"
mkdir -p "$artefacts"
rm -f "$artefacts"/*.png "$artefacts"/*.txt "$artefacts"/*.wav

work=$(mktemp -d)
trap cleanup EXIT

failureDetails() {
    import -window root "$artefacts/failure.png" 2>/dev/null
    log "the screen at the failure: $artefacts/failure.png"
    tail -n 20 "$artefacts"/*.txt 2>/dev/null || true
}

for tool in jackd jack_lsp jack_rec; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/setup-debian.sh test installs it)"
done

startDisplay openbox

# A server of this run's own, so that none the desktop runs is touched.
export JACK_DEFAULT_SERVER="sorvane-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$artefacts/jackd.txt" 2>&1 &
pids+=($!)
waitFor 10 jack_lsp || fail "the JACK server did not start"

# The settings the window reads: JACK's system ports as the output.
export HOME="$work/home"
mkdir -p "$HOME/.config/sorvane"
cat > "$HOME/.config/sorvane/sorvane-map.settings" << 'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioDevice">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
SETTINGS

mkdir -p "$work/Tone"
"$writeTones" "$work/Tone/Tone A4.wav" 69

"$program" --map=names "$work/Tone" 2> "$artefacts/stderr.txt" &
pids+=($!)
findWindow() {
    window=$(xdo search --onlyvisible --name '^Sorvane Map$' | head -n 1)
    [ -n "$window" ]
}
waitFor 20 findWindow || fail "no window titled Sorvane Map"
waitFor 10 eval 'jack_lsp | grep -q "^JUCEJack:out_1$"' || fail "the window did not open the JACK output"
# The plan's player is built a moment after the folder is read.
sleep 1.5

jack_rec -f "$artefacts/heard.wav" -d 3 -b 16 JUCEJack:out_1 > /dev/null 2>&1 &
recorder=$!
pids+=($recorder)
sleep 0.8

# The middle of the drawn keyboard, from the window's layout: the map's view starts at (186, 118)
# and takes 52% of the height below the labels less the inspector's band of 104 pixels; its
# keyboard is its bottom 46 pixels.
eval "$(xdo getwindowgeometry --shell "$window")"
viewWidth=$((WIDTH - 194))
viewHeight=$(((HEIGHT - 126 - 104) * 52 / 100))
[ $viewHeight -ge 200 ] || viewHeight=200
x=$((186 + viewWidth / 2))
y=$((118 + viewHeight - 11))
xdo mousemove --window "$window" $x $y
import -window root "$artefacts/before-click.png" 2>/dev/null || true
xdo mousedown 1
sleep 0.4
xdo mouseup 1
wait $recorder || fail "the recorder failed"

python3 - "$artefacts/heard.wav" << 'ANALYSIS' || fail "the click was not heard as a note (see above)"
import math, struct, sys, wave

with wave.open(sys.argv[1]) as f:
    rate = f.getframerate()
    frames = f.readframes(f.getnframes())
audio = [s / 32768.0 for s in struct.unpack("<%dh" % (len(frames) // 2), frames)]
block = rate // 100
levels = [max(abs(s) for s in audio[i:i + block]) for i in range(0, len(audio) - block, block)]
loud = [i for i, level in enumerate(levels) if level > 0.02]
if not loud:
    sys.exit("nothing was heard: the loudest hundredth of a second peaks at %.5f" % max(levels))
first, last = loud[0], loud[-1]
print("heard from %.2f s to %.2f s, peak %.3f" % (first / 100, (last + 1) / 100, max(levels)))
if first < 50:
    sys.exit("it sounded before the click")
if last > len(levels) - 30:
    sys.exit("it still sounded at the end of the recording, long after the release")

# The period by autocorrelation over a piece past the attack, refined between lags.
start = (first + 5) * block
piece = audio[start:start + 2048]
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
