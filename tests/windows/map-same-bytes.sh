#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens SorvaneMap.exe under Wine on one folder at a time, with sorvane-batch's options on its
# command line, presses Ctrl+S (Create) and compares the preset it writes byte for byte with the
# one the Linux build's sorvane-batch writes with the same options: an instrument with loops,
# tuning, round robins and stereo halves; velocity layers named with middle C as C5; tones mapped
# by their pitch. A folder with a problem (two samples on one note) must get no preset. Each
# window's screenshot goes to the artefacts. Exits with 77 (skipped) while the window's Create
# is not switched on (SORVANE_MAP_WINDOW_READY in tests/windows/WindowsTests.cmake).
# Usage: map-same-bytes.sh <ON|OFF> <Linux sorvane-batch> <Linux tone writer> <Wine prefix> <SorvaneMap.exe> <folder for artefacts>
set -euo pipefail

enabled=$1
linuxTool=$2
toneWriter=$3
prefix=$4
program=$5
artefacts=$6
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$enabled" != ON ]; then
    echo "map-same-bytes: skipped: Sorvane Map's window does not write presets on Ctrl+S yet (SORVANE_MAP_WINDOW_READY is OFF in tests/windows/WindowsTests.cmake)" >&2
    exit 77
fi
for tool in "$linuxTool" "$toneWriter"; do
    if [ ! -x "$tool" ]; then
        echo "map-same-bytes: the Linux build's $tool is missing; scripts/windows.sh builds it" >&2
        exit 77
    fi
done

scriptName=map-same-bytes
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
. "$here/sample-files.sh"
failureDetails() { import -window root "$artefacts/map-same-bytes-failure.png" 2>/dev/null || true; }

hasWindow() { [ -n "$(windowsOf sorvanemap.exe "Sorvane Map")" ]; }
programEnded() { ! kill -0 "$appPid"; }

# openWindow <name> <folder> [options...]: SorvaneMap.exe with the options and the folder as a
# Windows path, until its window shows and has the keyboard.
openWindow() {
    local name=$1 folder=$2 windowsFolder
    shift 2
    windowsFolder=$("$wine" "$prefix" winepath.exe -w "$folder" 2> /dev/null | tr -d '\r')
    [ -n "$windowsFolder" ] || fail "winepath gave no Windows path for $folder"
    startUntilWindow 60 "$artefacts/$name-output.txt" hasWindow "$wine" "$prefix" "$program" "$@" "$windowsFolder" ||
        fail "$name: no window titled Sorvane Map"
    settleWindow sorvanemap.exe "Sorvane Map" "$artefacts/$name-output.txt"
    # A click in the window's corner, where no control is, gives it the keyboard.
    xdotool mousemove $((left + 3)) $((top + 3)) click 1
    sleep 0.3
}

# closeWindow <name>: Ctrl+Q, with no box left open; the program ends with status 0.
closeWindow() {
    local status=0
    import -window "$window" "$artefacts/$1.png" 2>/dev/null || true
    xdotool key ctrl+q
    if ! waitFor 20 programEnded; then
        import -window root "$artefacts/$1-after-ctrl-q.png" 2>/dev/null || true
        fail "$1: the program did not end on Ctrl+Q (a box left open? the screen is in $artefacts/$1-after-ctrl-q.png)"
    fi
    wait "$appPid" || status=$?
    appPid=
    [ "$status" = 0 ] || fail "$1: exit status $status after Ctrl+Q"
}

# sameBytes <name> <folder> [options...]: the Linux sorvane-batch's preset, then the window's
# after Ctrl+S, compared.
sameBytes() {
    local name=$1 folder=$2 preset
    shift 2
    preset="$folder/$(basename "$folder").dspreset"
    "$linuxTool" "$@" "$folder" > "$work/linux.log" 2>&1 || { cat "$work/linux.log" >&2; fail "$name: the Linux build failed with $*"; }
    mv "$preset" "$work/linux.dspreset"
    openWindow "$name" "$folder" "$@"
    # One press: pressed while the folder is still heard, Create writes once it is; a second press
    # would ask to replace the preset the first one wrote.
    xdotool key ctrl+s
    waitFor 90 test -e "$preset" || true
    [ -e "$preset" ] || fail "$name: Ctrl+S wrote no preset"
    sleep 1 # no second write follows
    if ! cmp "$work/linux.dspreset" "$preset"; then
        diff <(tr -d '\r' < "$work/linux.dspreset") <(tr -d '\r' < "$preset") >&2 || true
        fail "$name: with $* the window wrote other bytes than sorvane-batch"
    fi
    closeWindow "$name"
    log "$name: with $* the window and sorvane-batch wrote the same $(stat -c %s "$preset") bytes"
}

# An instrument as recorded: loops and tuning in the files, round robins and stereo halves in the
# names.
instrument="$work/Strings $(printf '\xc3\xa9')"
mkdir "$instrument"
wavInstrument 48 1073741824 0 10 90 > "$instrument/Strings C3 rr1 L.wav"
wavInstrument 48 1073741824 0 10 90 > "$instrument/Strings C3 rr1 R.wav"
wavInstrument 48 536870912 0 0 50 > "$instrument/Strings C3 rr2 L.wav"
wavInstrument 48 536870912 0 20 99 > "$instrument/Strings C3 rr2 R.wav"
aiffInstrument 60 244 > "$instrument/Strings C4 L.aif"
aiffInstrument 60 244 > "$instrument/Strings C4 R.aif"
sameBytes instrument "$instrument" --map=auto
sameBytes instrument-by-names "$instrument" --map=names --no-loops

# Velocity layers, named with middle C as C5, as tones that sound the notes named.
layers="$work/Piano layers"
mkdir "$layers"
"$toneWriter" "$layers/Piano C5 v1.wav" 60 "$layers/Piano C5 v2.wav" 60 "$layers/Piano G5 v1.wav" 67 "$layers/Piano G5 v2.wav" 67 ||
    fail "the tones could not be written"
sameBytes layers "$layers" --map=names --middle-c=C5
sameBytes layers-on-their-roots "$layers" --map=names --middle-c=C5 --no-spread

# Tones mapped by the pitch they sound, some a few cents off.
tones="$work/Hums"
mkdir "$tones"
"$toneWriter" "$tones/take 1.wav" 45 "$tones/take 2.wav" 60.3 "$tones/take 3.wav" 66.8 || fail "the tones could not be written"
sameBytes pitch "$tones" --map=pitch

# Two samples on one note and take (told apart by nothing else, their loudness would make them
# takes): sorvane-batch refuses the folder, and the window writes nothing.
clash="$work/Clash"
mkdir "$clash"
"$toneWriter" "$clash/A C4 rr1.wav" 60 "$clash/B C4 rr1.wav" 60 || fail "the tones could not be written"
status=0
"$linuxTool" --map=names "$clash" > "$work/linux.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "the Linux build did not refuse two samples on one note: status $status"
openWindow clash "$clash" --map=names
for _ in 1 2 3; do
    xdotool key ctrl+s
    sleep 3
done
[ ! -e "$clash/Clash.dspreset" ] || fail "the window wrote a preset for a folder with a problem"
[ "$(find "$clash" -maxdepth 1 -name '.*' | wc -l)" = 0 ] || fail "a temporary file was left in the folder with a problem"
closeWindow clash
log "a folder with two samples on one note got no preset; screenshots in $artefacts"
