#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Uses the real Sorvane.exe under Wine for a while, as a user would, and counts exactly, as
# tests/soak.sh does on Linux: rounds of Browse (by mouse, or by Return or the keypad's Enter,
# now and then held until the desktop repeats it) answered in the system's folder panel or
# cancelled there, Create the same ways, its box closed by a click or by the same keys, and now
# and then License. Each press is counted right after it: one panel per Browse
# press, one box per Create press, none coming back, the page opened once per License press.
# Usage: soak.sh <Wine prefix> <Sorvane.exe> <folder for artefacts>
#
# It ends only the processes it started, by their ids.
set -euo pipefail

prefix=$1
program=$2
artefacts=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=soak
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
rm -f "$artefacts"/soak-*

round="(none)"
did=
browses=0 panels=0 creates=0 boxes=0 keyClosed=0 licences=0 held=0 keypad=0
failureDetails() { # a picture of the whole screen as it was, and the counts
    import -window root "$artefacts/soak-failure.png" 2>/dev/null || true
    echo "soak: round $round did: $did" >&2
    echo "soak: Browse presses $browses, panels $panels; Create presses $creates, boxes $boxes; License presses $licences" >&2
}

panelOpen() { [ "$(countWindows sorvane.exe "Open Folder")" -ge 1 ]; }
panelClosed() { [ "$(countWindows sorvane.exe "Open Folder")" -eq 0 ]; }
boxOpen() { [ "$(countWindows sorvane.exe Sorvane)" -ge 2 ]; }
boxClosed() { [ "$(countWindows sorvane.exe Sorvane)" -eq 1 ]; }
windowGone() { ! windowsOf sorvane.exe Sorvane | grep -qx "$1"; }

# Keys go out as a press and a release of their own; a held one is held past the point where the
# desktop starts repeating it.
key() { # key <key> [seconds held]
    did+="key $1${2:+ held $2}; "
    if [ "${2:-0}" != 0 ]; then held=$((held + 1)); fi
    if [ "$1" = KP_Enter ]; then keypad=$((keypad + 1)); fi
    xdotool keydown "$1" 2>/dev/null || true
    [ -z "${2:-}" ] || sleep "$2"
    xdotool keyup "$1" 2>/dev/null || true
}
pressKey() { # Return or the keypad's Enter, now and then held
    case $((RANDOM % 4)) in
        0) key KP_Enter 1.5 ;;
        1) key KP_Enter ;;
        2) key Return 0.9 ;;
        *) key Return ;;
    esac
}

# Wine hands the pages to the desktop's browser through xdg-open; a stand-in records them.
export PATH="$here/../stubs:$PATH"
export SORVANE_TEST_OPENER_LOG="$work/browser.log"

empty="$work/Empty"
mkdir "$empty"
windowsEmpty=$("$wine" "$prefix" winepath.exe -w "$empty" 2> /dev/null | tr -d '\r')
[ -n "$windowsEmpty" ] || fail "winepath gave no Windows path for $empty"

startUntilWindow 60 "$artefacts/soak-output.txt" '[ "$(countWindows sorvane.exe Sorvane)" = 1 ]' "$wine" "$prefix" "$program" ||
    fail "no window titled Sorvane"
window=$(windowsOf sorvane.exe Sorvane | head -n 1)
geometry=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$geometry")
top=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$geometry")

pixel() { # pixel <x> <y>: the main window's colour there, as #RRGGBB
    import -window "$window" "$work/shot.png" 2>/dev/null && convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}
hasFocusMarkAt() { [ "$(pixel 7 "$1")" = '#00C4FF' ]; } # left of a control of the first column
tabTo() { # tabTo <y>: Tab until the control of the first column at y has the focus
    for _ in 1 2 3 4 5 6 7 8; do
        hasFocusMarkAt "$1" && return 0
        key Tab
        sleep 0.3
    done
    return 1
}
# Each click, and each repeat of a lost one, goes into the round's record; a press that took
# repeats is counted once.
noteClick() { did+="click $1; "; }
RANDOM=23 # the same rounds on every run
for round in $(seq 1 8); do
    did=

    # Browse: by mouse, or from the keyboard.
    browses=$((browses + 1))
    if [ $((RANDOM % 2)) = 0 ]; then
        xdotool mousemove $((left + 300)) $((top + 210)) click 1 # the window has the keyboard
        sleep 0.3
        tabTo 98 || fail "Tab did not bring the focus to Browse"
        pressKey
        waitFor 15 panelOpen || fail "Browse press $browses brought no panel"
    else
        clickUntil 72 98 "Browse" 15 panelOpen
    fi
    panels=$((panels + 1))
    sleep 1
    [ "$(countWindows sorvane.exe "Open Folder")" = 1 ] || fail "Browse press $browses brought $(countWindows sorvane.exe "Open Folder") panels"
    panel=$(windowsOf sorvane.exe "Open Folder" | head -n 1)

    # The panel: the empty folder's path typed into its name field, or cancelled.
    if [ $((RANDOM % 2)) = 0 ]; then
        panelGeometry=$(xwininfo -id "$panel")
        panelLeft=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$panelGeometry")
        panelTop=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$panelGeometry")
        panelHeight=$(awk '/Height:/ { print $2 }' <<< "$panelGeometry")
        xdotool mousemove $((panelLeft + 450)) $((panelTop + panelHeight - 41)) click 1
        sleep 0.3
        xdotool type --delay 20 "$windowsEmpty"
        did+="typed the folder; "
        expected="No audio files"
    else
        did+="cancelled the panel; "
        expected="no folder"
    fi
    key "$([ "$expected" = "no folder" ] && echo Escape || echo Return)"
    waitFor 15 panelClosed || fail "the panel of Browse press $browses did not close"
    sleep 1
    panelClosed || fail "a panel came back after Browse press $browses"

    # Create: by mouse, or from the keyboard; either way one box, which stays until it is closed.
    creates=$((creates + 1))
    if [ $((RANDOM % 2)) = 0 ]; then
        xdotool mousemove $((left + 300)) $((top + 210)) click 1
        sleep 0.3
        tabTo 173 || fail "Tab did not bring the focus to Create"
        pressKey
        waitFor 15 boxOpen || fail "Create press $creates brought no box"
    else
        clickUntil 72 173 "Create" 15 boxOpen
    fi
    boxes=$((boxes + 1))
    sleep 1
    [ "$(countWindows sorvane.exe Sorvane)" = 2 ] || fail "Create press $creates brought $(($(countWindows sorvane.exe Sorvane) - 1)) boxes, or its box closed by itself"
    box=$(windowsOf sorvane.exe Sorvane | grep -vx "$window" | head -n 1)

    # The box goes with a click on its button, or with Return or the keypad's Enter, now and then
    # held; and no other box follows, however long the key was held. Under Wine the X window of a
    # box closed by a key stays on the screen for some seconds (8 or 9 here) after the box has
    # gone, unresponsive, so the box is followed by its own window until that has gone too.
    if [ $((RANDOM % 3)) = 0 ]; then
        boxGeometry=$(xwininfo -id "$box")
        boxWidth=$(awk '/Width:/ { print $2 }' <<< "$boxGeometry")
        boxHeight=$(awk '/Height:/ { print $2 }' <<< "$boxGeometry")
        boxLeft=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$boxGeometry")
        boxTop=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$boxGeometry")
        for attempt in 1 2 3; do
            did+="click OK; "
            xdotool mousemove $((boxLeft + boxWidth / 2)) $((boxTop + boxHeight - 38)) sleep 0.3 click 1
            waitFor 5 boxClosed && break
            log "round $round: the click on OK was lost (attempt $attempt); clicking again"
        done
    else
        pressKey
        keyClosed=$((keyClosed + 1))
        waitFor 20 windowGone "$box" || fail "the box of Create press $creates did not close on its key"
    fi
    waitFor 15 boxClosed || fail "the box of Create press $creates did not close"
    sleep 1
    boxClosed || fail "a box came back after Create press $creates"
    panelClosed || fail "a panel opened after Create press $creates"

    # Now and then License: its page opens once.
    if [ $((RANDOM % 3)) = 0 ]; then
        licences=$((licences + 1))
        rm -f "$SORVANE_TEST_OPENER_LOG"
        clickUntil 440 168 "License" 15 test -s "$SORVANE_TEST_OPENER_LOG"
        printf '1\0%s\0' "https://brimwell.example/dslicenseagreement" | cmp -s - "$SORVANE_TEST_OPENER_LOG" || fail "License press $licences did not open the licence page once"
    fi
done
round="(after the rounds)"
log "8 rounds: $browses Browse presses and $panels panels, $creates Create presses and $boxes boxes ($keyClosed closed by a key), $licences License presses, $held keys held until they repeated, $keypad presses of the keypad's Enter"

# Close the window as a user would; exit status 0.
xdotool mousemove $((left + 300)) $((top + 210)) click 1 sleep 0.3 key alt+F4
status=0
programEnded() { ! kill -0 "$appPid"; }
waitFor 20 programEnded || fail "the program did not end after its window was closed"
wait "$appPid" || status=$?
appPid=
[ "$status" = 0 ] || fail "exit status $status after closing the window"
log "passed"
