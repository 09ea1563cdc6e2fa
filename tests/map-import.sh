#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives Sorvane Map in a real window under a virtual display with a window manager, as a user
# would, on instruments of other formats: an .sfz file named on the command line is written by
# Ctrl+S with exactly the bytes sorvane-batch --import writes for it, the box before replacing
# its preset keeps it byte for byte on Escape and replaces it on Return, one with a sample missing
# gets no preset, and a Hydrogen kit's folder dropped on the window is written as sorvane-batch
# writes it. A screenshot of each state goes into the artefacts.
# Usage: map-import.sh <path to sorvane-map> <path to sorvane-batch> <path to SorvaneWriteTones> <folder for artefacts> <path to the XDND drop tool>
set -euo pipefail

program=$1
batch=$2
writeTones=$3
artefacts=$4
dropTool=$5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=map-import
. "$here/helpers.sh"
mkdir -p "$artefacts"
rm -f "$artefacts"/*.png "$artefacts"/stderr-*.txt

work=$(mktemp -d)
trap cleanup EXIT

failureDetails() { # a picture of the whole screen as it was, and what the program said
    import -window root "$artefacts/failure.png" 2>/dev/null
    log "the screen at the failure: $artefacts/failure.png"
    tail -n 20 "$artefacts"/stderr-*.txt 2>/dev/null || true
}

startDisplay openbox

# The instruments, laid out alike for the window and for sorvane-batch: an SFZ instrument whose
# program sits beside its samples' folder (its preset goes in the folder above both), one whose
# sample is missing, and a Hydrogen kit.
for side in window batch; do
    keys="$work/$side/Keys"
    mkdir -p "$keys/Programs" "$keys/Samples" "$work/$side/Kit"
    "$writeTones" "$keys/Samples/C4.wav" 60 "$keys/Samples/G4.wav" 67 "$keys/Samples/C5 soft.wav" 72 \
        "$work/$side/Kit/kick.wav" 36 "$work/$side/Kit/snare.wav" 38 || fail "the tones could not be written"
    cat > "$keys/Programs/Keys.sfz" << 'SFZ'
// Keys, for the test: two velocity layers and a range above them.
<global> ampeg_release=0.3 lfo1_freq=2
<group> lokey=48 hikey=63 pitch_keycenter=60
<region> sample=..\Samples\C4.wav hivel=90
<region> sample=../Samples/G4.wav lovel=91 tune=-5
<group> lokey=64 hikey=84
<region> sample=../Samples/C5 soft.wav pitch_keycenter=72 loop_mode=no_loop
SFZ
    sed 's/C4.wav/missing.wav/' "$keys/Programs/Keys.sfz" > "$keys/Programs/Broken.sfz"
    cat > "$work/$side/Kit/drumkit.xml" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<drumkit_info><name>Kit</name><instrumentList>
 <instrument><id>0</id><name>Kick</name><layer><filename>kick.wav</filename><min>0</min><max>1</max></layer></instrument>
 <instrument><id>1</id><name>Snare</name><volume>0.5</volume><layer><filename>snare.wav</filename><min>0</min><max>1</max></layer></instrument>
</instrumentList></drumkit_info>
XML
done
"$batch" --quiet --import "$work/batch/Keys/Programs/Keys.sfz" "$work/batch/Kit" 2> /dev/null || fail "sorvane-batch --import failed"

appPid=
window=
findWindow() {
    window=$(xdo search --onlyvisible --name '^Sorvane Map$' | head -n 1)
    [ -n "$window" ]
}
findSettledWindow() {
    findWindow || return 1
    local first=$window
    sleep 0.3
    findWindow && [ "$window" = "$first" ]
}
start() { # start <name> [arguments...]: starts the program and waits for its window
    local name=$1; shift
    "$program" "$@" 2> "$artefacts/stderr-$name.txt" &
    appPid=$!
    pids+=($appPid)
    waitFor 20 findSettledWindow || fail "$name: no window titled Sorvane Map"
}
finish() { # finish <name>: Ctrl+Q, then the program's exit status and errors
    xdo windowactivate --sync "$window" && { xdotool key --clearmodifiers ctrl+q 2> /dev/null || true; }
    local status=0
    timeout 10 tail --pid="$appPid" -f /dev/null || fail "$1: the program did not end on Ctrl+Q"
    wait "$appPid" || status=$?
    [ "$status" = 0 ] || fail "$1: exit status $status"
    if grep -E "Leaked objects|JUCE Assertion|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$artefacts/stderr-$1.txt"; then
        fail "$1: the program reported problems on standard error"
    fi
}
boxes() { xdo search --onlyvisible --name '^Sorvane Map$' | grep -vx "$window" || true; }
hasBox() { [ -n "$(boxes)" ]; }
hasNoBox() { [ -z "$(boxes)" ]; }
press() { xdo windowactivate --sync "$window" && xdotool key --clearmodifiers "$@"; }
pressUntilBox() { # pressUntilBox <what> <keys...>: presses the keys until a box opens, up to three times
    local what=$1 attempt
    shift
    for attempt in 1 2 3; do
        press "$@"
        if waitFor 5 hasBox; then
            [ "$(boxes | wc -l)" = 1 ] || fail "$what: $(boxes | wc -l) boxes for one press"
            return 0
        fi
        log "$what: no box after $* (attempt $attempt); pressing again"
    done
    return 1
}
shot() { sleep 0.3; import -window "$window" "$artefacts/$1.png"; log "screenshot: $artefacts/$1.png"; }
sameAsBatch() { cmp -s "$work/window/$1" "$work/batch/$1"; }

#### An .sfz file named on the command line: Ctrl+S writes sorvane-batch --import's bytes.
start sfz "$work/window/Keys/Programs/Keys.sfz"
press ctrl+s
waitFor 20 test -e "$work/window/Keys/Keys.dspreset" || fail "sfz: Ctrl+S wrote no preset"
sameAsBatch Keys/Keys.dspreset || fail "sfz: the preset differs from sorvane-batch --import's: $(diff "$work/window/Keys/Keys.dspreset" "$work/batch/Keys/Keys.dspreset" | head -n 20)"
hasNoBox || fail "sfz: a box is open after writing a new preset"
shot sfz-written
log "sfz: the same bytes as sorvane-batch --import"

#### The replace box: Escape keeps the old preset byte for byte, Return replaces it.
printf 'an old preset\r\n' > "$work/window/Keys/Keys.dspreset"
cp "$work/window/Keys/Keys.dspreset" "$work/old-preset"
pressUntilBox replace ctrl+s || fail "replace: no box before replacing a preset"
sleep 0.3
import -window "$(boxes | head -n 1)" "$artefacts/replace-box.png"
press Escape
waitFor 10 hasNoBox || fail "replace: Escape did not close the box"
sleep 1
cmp -s "$work/window/Keys/Keys.dspreset" "$work/old-preset" || fail "replace: Keep changed the old preset"
pressUntilBox replace ctrl+s || fail "replace: no box the second time"
press Return
waitFor 10 hasNoBox || fail "replace: Return did not close the box"
waitFor 10 sameAsBatch Keys/Keys.dspreset || fail "replace: Return did not replace the preset with sorvane-batch's bytes"
shot replaced
finish sfz

#### An instrument with a sample missing writes nothing, and names it.
start broken "$work/window/Keys/Programs/Broken.sfz"
sleep 2
press ctrl+s
sleep 2
[ ! -e "$work/window/Keys/Broken.dspreset" ] || fail "broken: an instrument with a sample missing got a preset"
hasNoBox || fail "broken: a box is open"
shot broken
finish broken

#### A Hydrogen kit's folder dropped on the window: Ctrl+S writes sorvane-batch --import's bytes.
start kit
"$dropTool" "$window" 600 250 "$work/window/Kit" || fail "kit: the window did not take the dropped folder"
sleep 2
press ctrl+s
waitFor 20 test -e "$work/window/Kit/Kit.dspreset" || fail "kit: Ctrl+S wrote no preset for the dropped kit"
sameAsBatch Kit/Kit.dspreset || fail "kit: the preset differs from sorvane-batch --import's"
shot kit-written
finish kit
log "kit: the same bytes as sorvane-batch --import"
