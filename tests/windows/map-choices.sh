#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens SorvaneMap.exe under Wine on a folder of three notes, clicks a zone on the map, leaves it
# out with Delete and presses Ctrl+S (Create), which writes the preset and the folder's choices
# file. sorvane-batch.exe, and the Linux build's sorvane-batch, then write the same preset bytes
# from that choices file; and the window opened on the folder again keeps the choice and writes
# them too. The windows' screenshots go to the artefacts.
# Usage: map-choices.sh <ON|OFF> <Linux sorvane-batch> <Linux tone writer> <Wine prefix> <SorvaneMap.exe> <sorvane-batch.exe> <folder for artefacts>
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
    echo "map-choices: skipped: Sorvane Map's window does not write presets on Ctrl+S yet (SORVANE_MAP_WINDOW_READY is OFF in tests/windows/WindowsTests.cmake)" >&2
    exit 77
fi
for tool in "$linuxTool" "$toneWriter"; do
    if [ ! -x "$tool" ]; then
        echo "map-choices: the Linux build's $tool is missing; scripts/windows.sh builds it" >&2
        exit 77
    fi
done

scriptName=map-choices
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
failureDetails() { import -window root "$artefacts/map-choices-failure.png" 2>/dev/null || true; }

hasWindow() { [ -n "$(windowsOf sorvanemap.exe "Sorvane Map")" ]; }
programEnded() { ! kill -0 "$appPid"; }

folder="$work/Pads $(printf '\xc3\xa9')"
mkdir "$folder"
"$toneWriter" "$folder/Pad C4.wav" 60 "$folder/Pad E4.wav" 64 "$folder/Pad G4.wav" 67 || fail "the tones could not be written"
windowsFolder=$("$wine" "$prefix" winepath.exe -w "$folder" 2> /dev/null | tr -d '\r')
[ -n "$windowsFolder" ] || fail "winepath gave no Windows path for $folder"
preset="$folder/$(basename "$folder").dspreset"
choices="$folder/$(basename "$folder").sorvane"

# openWindow <name> [options...]: SorvaneMap.exe on the folder, until its window shows.
openWindow() {
    local name=$1
    shift
    startUntilWindow 60 "$artefacts/$name-output.txt" hasWindow "$wine" "$prefix" "$program" "$@" "$windowsFolder" ||
        fail "$name: no window titled Sorvane Map"
    sleep 3 # the folder read and heard
    settleWindow sorvanemap.exe "Sorvane Map" "$artefacts/$name-output.txt"
}

# closeWindow <name>: Ctrl+Q; the program ends with status 0.
closeWindow() {
    local status=0
    import -window "$window" "$artefacts/$1.png" 2>/dev/null || true
    xdotool key ctrl+q
    waitFor 20 programEnded || fail "$1: the program did not end on Ctrl+Q"
    wait "$appPid" || status=$?
    appPid=
    [ "$status" = 0 ] || fail "$1: exit status $status after Ctrl+Q"
}

# create <name>: Ctrl+S, until the preset is written.
create() {
    xdotool key ctrl+s
    waitFor 60 test -e "$preset" || fail "$1: Ctrl+S wrote no preset"
    sleep 1 # no second write follows
}

# A click on the map, a tenth of the way along its keys and halfway up its velocities, selects the
# zone there and gives the map the keyboard; Delete leaves that sample out. The map's view starts
# at (186, 118) and takes 52% of the height below the labels less the inspector's 104 pixels, its
# keyboard its bottom 46 (as tests/map-audition.sh finds it).
openWindow edited --map=names
import -window "$window" "$artefacts/opened.png" 2>/dev/null || true
viewHeight=$(((height - 126 - 104) * 52 / 100))
[ $viewHeight -ge 200 ] || viewHeight=200
xdo mousemove --window "$window" $((186 + (width - 194) / 10)) $((118 + (viewHeight - 46) / 2))
xdo click 1
sleep 0.5
xdotool key Delete
sleep 1
import -window "$window" "$artefacts/left-out.png" 2>/dev/null || true
create edited
closeWindow edited
[ -f "$choices" ] || fail "Create wrote no choices file beside the preset"
[ "$(grep -c '^  left-out' "$choices")" = 1 ] || fail "the choices file does not leave one sample out: $(cat "$choices")"
[ "$(grep -c '<sample ' "$preset")" = 2 ] || fail "the preset does not hold the two samples kept: $(cat "$preset")"
cp "$choices" "$work/choices"
mv "$preset" "$work/window.dspreset"
log "Delete left one sample out and Create wrote the choices file: $(tr -d '\r' < "$choices" | tr '\n' ' ')"

# The same bytes from the choices file, with no option given: sorvane-batch.exe, then Linux's.
"$wine" "$prefix" "$batch" "$windowsFolder" > "$work/batch.log" 2>&1 || { cat "$work/batch.log" >&2; fail "sorvane-batch.exe failed"; }
cmp "$work/window.dspreset" "$preset" || fail "sorvane-batch.exe wrote other bytes from the choices file than the window"
rm "$preset"
"$linuxTool" "$folder" > "$work/linux.log" 2>&1 || { cat "$work/linux.log" >&2; fail "the Linux sorvane-batch failed"; }
cmp "$work/window.dspreset" "$preset" || fail "the Linux sorvane-batch wrote other bytes from the choices file than the window"
cmp -s "$work/choices" "$choices" || fail "sorvane-batch changed the choices file"
log "sorvane-batch.exe and the Linux sorvane-batch wrote the window's $(stat -c %s "$preset") bytes from its choices file"

# Opened again, with no option given, the window keeps the choice and writes the same bytes.
rm "$preset"
openWindow reopened
create reopened
closeWindow reopened
cmp "$work/window.dspreset" "$preset" || fail "the window opened again wrote other bytes than before"
log "the window opened again kept its choices and wrote the same bytes; screenshots in $artefacts"
