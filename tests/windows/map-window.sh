#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real SorvaneMap.exe under Wine on the Wine session's virtual display, opened on a
# folder given on its command line as a Windows path, as Explorer and the Start menu start it:
# its window must appear with its title and a size of its own, paint itself, keep running, and
# end with status 0 when it is closed as a user closes it. The screenshot goes to the artefacts.
# While the window is being built (the first argument OFF) it cannot be closed yet, and the
# program is ended by its id instead.
# Usage: map-window.sh <ON|OFF> <Wine prefix> <SorvaneMap.exe> <folder for artefacts>
set -euo pipefail

windowReady=$1
prefix=$2
program=$3
artefacts=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=map-window
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
failureDetails() { import -window root "$artefacts/map-window-failure.png" 2>/dev/null || true; }

# A folder of samples whose name has a space and a letter outside ASCII, so that the argument
# must reach the program whole and as UTF-16.
folder="$work/Piano $(printf '\xc3\xa9')"
mkdir "$folder"
: > "$folder/Piano C4.wav"
: > "$folder/Piano G4.wav"
windowsFolder=$("$wine" "$prefix" winepath.exe -w "$folder" 2> /dev/null | tr -d '\r')
[ -n "$windowsFolder" ] || fail "winepath gave no Windows path for $folder"

hasWindow() { [ -n "$(windowsOf sorvanemap.exe "Sorvane Map")" ]; }
startUntilWindow 60 "$artefacts/output.txt" hasWindow "$wine" "$prefix" "$program" "$windowsFolder" ||
    fail "no window titled Sorvane Map"
settleWindow sorvanemap.exe "Sorvane Map" "$artefacts/output.txt"
# Room for a keyboard of 128 keys and a table, on the 1280 x 800 screen.
[ "$width" -ge 800 ] && [ "$height" -ge 500 ] || fail "the window is only ${width}x${height}"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le 1280 ] && [ $((top + height)) -le 800 ] ||
    fail "the window (${width}x${height} at $left,$top) does not fit on the screen"

# Painted: Wine shows a window that has not painted itself as black, and the window's dark grey
# is not.
painted() {
    import -window "$window" "$artefacts/map-window.png" &&
        [ "$(convert "$artefacts/map-window.png" -format '%[fx:mean > 0.02]' info:)" = 1 ]
}
waitFor 20 painted || fail "the window never painted itself"
sleep 1
import -window "$window" "$artefacts/map-window.png"
kill -0 "$appPid" || fail "the program ended by itself"
log "a window of ${width}x${height} at $left,$top, painted; screenshot: $artefacts/map-window.png"

if [ "$windowReady" != ON ]; then
    log "passed: SorvaneMap.exe opened on $windowsFolder and showed its window; its closing is not checked until SORVANE_MAP_WINDOW_READY is ON"
    exit 0
fi

# Closed as a user closes it (Alt+F4 goes to the window's close command), after a click in its
# corner, where no control is, gives it the keyboard.
xdotool mousemove $((left + 3)) $((top + 3)) click 1 sleep 0.3 key alt+F4
programEnded() { ! kill -0 "$appPid"; }
waitFor 20 programEnded || fail "the program did not end after its window was closed"
status=0
wait "$appPid" || status=$?
appPid=
[ "$status" = 0 ] || fail "exit status $status after closing the window"
log "passed: SorvaneMap.exe opened on $windowsFolder, showed its window and ended with status 0"
