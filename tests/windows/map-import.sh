#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens SorvaneMap.exe under Wine on an SFZ instrument named on its command line (its program in
# Programs\, its samples in Samples\, named with '\' and '/', an #include and a #define) and
# presses Ctrl+S: the preset the window writes has the bytes sorvane-batch.exe --import and the
# Linux build's sorvane-batch --import write for a copy laid out alike. The SFZ file is then
# changed on disk and Ctrl+S pressed again: the window reads it again and, once Return has
# answered the box before replacing, writes what sorvane-batch.exe writes for the changed file.
# The windows' screenshots go to the artefacts.
# Usage: map-import.sh <ON|OFF> <Linux sorvane-batch> <Linux tone writer> <Wine prefix> <SorvaneMap.exe> <sorvane-batch.exe> <folder for artefacts>
set -euo pipefail

enabled=$1
linuxTool=$2
toneWriter=$3
prefix=$4
program=$5
batch=$6
artefacts=$7
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$enabled" != ON ]; then
    echo "map-import: skipped: Sorvane Map's window does not write presets on Ctrl+S yet (SORVANE_MAP_WINDOW_READY is OFF in tests/windows/WindowsTests.cmake)" >&2
    exit 77
fi
for tool in "$linuxTool" "$toneWriter"; do
    if [ ! -x "$tool" ]; then
        echo "map-import: the Linux build's $tool is missing; scripts/windows.sh builds it" >&2
        exit 77
    fi
done

scriptName=map-import
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
rm -f "$artefacts"/*.png "$artefacts"/*.txt
failureDetails() {
    import -window root "$artefacts/map-import-failure.png" 2>/dev/null || true
    log "the screen at the failure: $artefacts/map-import-failure.png; what the window printed:"
    cat "$artefacts/output.txt" >&2 2>/dev/null || true
}

programEnded() { ! kill -0 "$appPid"; }
boxes() { windowsOf sorvanemap.exe "Sorvane Map" | grep -vx "$window" || true; }
hasBox() { [ -n "$(boxes)" ]; }

# The instrument, laid out alike for the window, sorvane-batch.exe and the Linux sorvane-batch.
for side in window windows-batch linux-batch; do
    keys="$work/$side/Keys $(printf '\xc3\xa9')"
    mkdir -p "$keys/Programs" "$keys/Samples"
    "$toneWriter" "$keys/Samples/C4.wav" 60 "$keys/Samples/G4.wav" 67 "$keys/Samples/C5 soft.wav" 72 ||
        fail "the tones could not be written"
    cat > "$keys/Programs/Keys.sfz" << 'SFZ'
// Keys, for the test: two velocity layers and a range above them.
#define $LOW 48
#include "common.sfzh"
<group> lokey=$LOW hikey=63 pitch_keycenter=60
<region> sample=..\Samples\C4.wav hivel=90
<region> sample=../Samples/G4.wav lovel=91 tune=-5
<group> lokey=64 hikey=84
<region> sample=..\Samples\C5 soft.wav pitch_keycenter=72 loop_mode=no_loop
SFZ
    printf '<global> ampeg_release=0.3 lfo1_freq=2\r\n' > "$keys/Programs/common.sfzh"
done
keys="$work/window/Keys $(printf '\xc3\xa9')"
preset="$keys/Keys.dspreset" # named after the SFZ file, in the folder above Programs and Samples

# batchImport <side>: sorvane-batch.exe and the Linux sorvane-batch import their copies.
batchImport() {
    local windowsSfz
    windowsSfz=$("$wine" "$prefix" winepath.exe -w "$work/windows-batch/$(basename "$keys")/Programs/Keys.sfz" 2> /dev/null | tr -d '\r')
    "$wine" "$prefix" "$batch" --import "$windowsSfz" > "$work/batch.log" 2>&1 || { cat "$work/batch.log" >&2; fail "sorvane-batch.exe --import failed"; }
    "$linuxTool" --import "$work/linux-batch/$(basename "$keys")/Programs/Keys.sfz" > "$work/linux.log" 2>&1 ||
        { cat "$work/linux.log" >&2; fail "the Linux sorvane-batch --import failed"; }
}

# sameBytes <what>: the window's preset against both sorvane-batch's.
sameBytes() {
    local side
    for side in windows-batch linux-batch; do
        if ! cmp "$work/$side/$(basename "$keys")/$(basename "$preset")" "$preset"; then
            diff <(tr -d '\r' < "$work/$side/$(basename "$keys")/$(basename "$preset")") <(tr -d '\r' < "$preset") >&2 || true
            fail "$1: the window wrote other bytes than the $side"
        fi
    done
}

batchImport
windowsSfz=$("$wine" "$prefix" winepath.exe -w "$keys/Programs/Keys.sfz" 2> /dev/null | tr -d '\r')
[ -n "$windowsSfz" ] || fail "winepath gave no Windows path for $keys/Programs/Keys.sfz"
hasWindow() { [ -n "$(windowsOf sorvanemap.exe "Sorvane Map")" ]; }
startUntilWindow 60 "$artefacts/output.txt" hasWindow "$wine" "$prefix" "$program" "$windowsSfz" ||
    fail "no window titled Sorvane Map"
settleWindow sorvanemap.exe "Sorvane Map" "$artefacts/output.txt"
# A click in the window's corner, where no control is, gives it the keyboard.
xdotool mousemove $((left + 3)) $((top + 3)) click 1
sleep 2 # the instrument read
import -window "$window" "$artefacts/opened.png" 2>/dev/null || true

# Pressed while the instrument may still be read, Create writes once it is.
xdotool key ctrl+s
waitFor 60 test -e "$preset" || fail "Ctrl+S wrote no preset"
sleep 1 # no second write follows
import -window "$window" "$artefacts/written.png" 2>/dev/null || true
sameBytes "the SFZ file"
log "the window, sorvane-batch.exe and the Linux sorvane-batch wrote the same $(stat -c %s "$preset") bytes"

# The SFZ file changed on disk: one more region, in every copy, which sorvane-batch imports again.
for side in window windows-batch linux-batch; do
    printf '<region> sample=../Samples/G4.wav key=90\n' >> "$work/$side/$(basename "$keys")/Programs/Keys.sfz"
done
batchImport
cp "$preset" "$work/first.dspreset"
# Ctrl+S reads it again and, once read, asks before replacing the preset there: Return replaces it.
xdotool key ctrl+s
waitFor 30 hasBox || fail "no box before replacing the preset, after the SFZ file changed"
import -window root "$artefacts/replace-box.png" 2>/dev/null || true
xdo windowactivate --sync "$(boxes | head -n 1)"
xdotool key --clearmodifiers Return
presetReplaced() { ! cmp -s "$work/first.dspreset" "$preset"; }
waitFor 30 presetReplaced || fail "Return did not replace the preset with the changed file's"
sleep 1 # the write done
sameBytes "the changed SFZ file"
import -window "$window" "$artefacts/written-again.png" 2>/dev/null || true

status=0
xdotool key ctrl+q
waitFor 20 programEnded || fail "the program did not end on Ctrl+Q"
wait "$appPid" || status=$?
appPid=
[ "$status" = 0 ] || fail "exit status $status after Ctrl+Q"
log "the changed SFZ file was read again and written with sorvane-batch's bytes; screenshots in $artefacts"
