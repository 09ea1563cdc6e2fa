#!/usr/bin/env bash
# Drives the real program in a real window under a virtual display with a window manager:
# Browse (through a stub folder panel), Create, OK on the result box, the folder opener, close.
# Usage: end-to-end.sh <path to Sorvane> <folder for artefacts>
set -euo pipefail

program=$1
artefacts=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$artefacts"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "end-to-end: $*" >&2; exit 1; }

waitFor() { # waitFor <seconds> <command...>: retries the command until it succeeds
    local deadline=$((SECONDS + $1)); shift
    until "$@" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# A virtual display on a number of the server's choosing, and a window manager for the close button.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
waitFor 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
# openbox drops the requests of windows mapped while it is still starting, so wait until it runs
# its start-up command.
openbox --startup "touch $work/wm-ready" > /dev/null 2>&1 &
pids+=($!)
waitFor 10 test -e "$work/wm-ready" || fail "openbox did not start"

folder="$work/Piano"
mkdir "$folder"
touch "$folder/b.wav" "$folder/a.wav"
export PATH="$here/stubs:$PATH"
export SORVANE_TEST_PANEL_CHOICE="$folder"
export SORVANE_TEST_OPENER_LOG="$work/opener.log"
export SORVANE_TEST_PANEL_LOG="$work/panel.log"

"$program" --some-ignored-argument 2> "$artefacts/stderr.txt" &
appPid=$!
pids+=($appPid)

window=$(xdotool search --sync --onlyvisible --name '^Sorvane$' | head -n 1)
[ -n "$window" ] || fail "no window titled Sorvane"
[ "$(xdotool getwindowname "$window")" = "Sorvane" ] || fail "wrong title"
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ { print $2 }' <<< "$geometry")
height=$(awk '/Height:/ { print $2 }' <<< "$geometry")
[ "$width" = 600 ] && [ "$height" = 300 ] || fail "window is ${width}x${height}, not 600x300"

sleep 0.5
import -window "$window" "$artefacts/dialog.png"

clickAt() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

clickAt 72 98        # Browse
waitFor 10 test -s "$SORVANE_TEST_PANEL_LOG" || fail "the folder panel did not open"
sleep 0.3
import -window "$window" "$artefacts/dialog-with-folder.png"

clickAt 72 173       # Create
waitFor 10 sh -c "[ \$(xdotool search --onlyvisible --name '^Sorvane\$' | wc -l) -ge 2 ]" || fail "no message box after Create"
box=$(xdotool search --onlyvisible --name '^Sorvane$' | grep -vx "$window" | head -n 1)
sleep 0.3
import -window "$box" "$artefacts/created-box.png"
[ ! -e "$SORVANE_TEST_OPENER_LOG" ] || fail "the folder was opened before the box was closed"

cmp -s "$folder/Piano.dspreset" "$here/fixtures/two-samples.dspreset" || fail "the written preset differs from the reference"

xdotool windowactivate --sync "$box" key --clearmodifiers Return
waitFor 10 test -e "$SORVANE_TEST_OPENER_LOG" || fail "the folder opener did not run after OK"
printf '1\0%s\0' "$folder" | cmp -s - "$SORVANE_TEST_OPENER_LOG" || fail "the opener did not get the folder as its one argument"

wmctrl -i -c "$window"
status=0
wait "$appPid" || status=$?
[ "$status" = 0 ] || fail "exit status $status after closing the window"
# In a debug or sanitizer build the framework's leak detector, its assertions and the sanitizers
# report on standard error.
if grep -E "Leaked objects|JUCE Assertion|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$artefacts/stderr.txt"; then
    fail "the program reported problems on standard error"
fi
echo "end-to-end: passed; screenshots in $artefacts"
