#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Uses Sorvane Map in a real window for many rounds, as a user would, and counts exactly: in one
# running program opened on a tree of mapping fixtures, each round selects a folder in the side
# list, changes its options by mouse or by Tab and space, and presses Create by mouse or Ctrl+S.
# A folder with problems gets no preset and no box; any other gets its preset at once, or one box
# before an existing one is replaced, answered by Return, by Escape, by a click on Replace, by a
# Return held until the desktop repeats it, by a Return sent as events to the box, or by the
# keypad's Enter. Every preset holds sorvane-batch's bytes for the folder's options, Keep leaves
# it byte for byte, and no box is left behind or comes twice. Ctrl+Q ends the program with status 0.
# It ends only the processes it started, by their ids.
# Usage: map-soak.sh <path to sorvane-map> <path to sorvane-batch> <path to SorvaneMapFixtures> <folder for artefacts> <path to SendKey> [rounds]
set -euo pipefail

program=$1
batch=$2
fixtures=$3
artefacts=$4
sendKeyTool=$5
rounds=${6:-24}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=map-soak
. "$here/helpers.sh"
waitForInterval=0.05
mkdir -p "$artefacts"
rm -f "$artefacts"/map-soak-*

work=$(mktemp -d)
trap cleanup EXIT
round=0
boxesSeen=0
failureDetails() {
    import -window root "$artefacts/map-soak-failure.png" 2>/dev/null
    log "round $round, $boxesSeen boxes answered; the screen: $artefacts/map-soak-failure.png"
    tail -n 20 "$artefacts/map-soak-stderr.txt" 2>/dev/null || true
}

startDisplay openbox
"$fixtures" "$work/window"
"$fixtures" "$work/batch"

window=
findWindow() {
    window=$(xdotool search --onlyvisible --name '^Sorvane Map$' 2> /dev/null | head -n 1)
    [ -n "$window" ]
}
boxes() { xdotool search --onlyvisible --name '^Sorvane Map$' 2> /dev/null | grep -vx "$window" || true; }
hasBox() { [ -n "$(boxes)" ]; }
hasNoBox() { [ -z "$(boxes)" ]; }
activate() { xdotool windowactivate --sync "$1" 2> /dev/null; }
press() { activate "$window" && xdotool key --clearmodifiers "$@"; }
click() { activate "$window" && xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 click 1; }

"$program" --recursive "$work/window" 2> "$artefacts/map-soak-stderr.txt" &
appPid=$!
pids+=($appPid)
waitFor 20 findWindow || fail "no window titled Sorvane Map"
sleep 0.5
findWindow

# Where the controls are in the window (1100 x 720): the side list's rows, Create, and the
# spread toggle, after the Loops control in the keyboard's order.
folders=(Broken Cello Drums Harp Piano Strings)
rowY() { echo $((96 + 34 * $1 + 17)); }
createX=254 createY=21 spreadX=541 spreadY=54
declare -A spread loops
for f in "${folders[@]}"; do spread[$f]=1; loops[$f]=1; done

presetOf() { echo "$1/$(basename "$1").dspreset"; }
expectBatchBytes() { # expectBatchBytes <folder>: the window's preset is sorvane-batch's for its options
    local options=(--quiet --map=auto)
    [ "${spread[$1]}" = 1 ] || options+=(--no-spread)
    [ "${loops[$1]}" = 1 ] || options+=(--no-loops)
    rm -f "$(presetOf "$work/batch/$1")"
    "$batch" "${options[@]}" "$work/batch/$1"
    cmp -s "$(presetOf "$work/window/$1")" "$(presetOf "$work/batch/$1")" \
        || fail "round $round: $1 with ${options[*]}: the preset differs from sorvane-batch's"
}

# Every folder is read and heard before the rounds begin.
sleep 4
import -window "$window" "$artefacts/map-soak-start.png"
order=(1 2 4 5 0 3)

for ((round = 1; round <= rounds; round++)); do
    k=${order[$(((round - 1) % ${#order[@]}))]}
    folder=${folders[$k]}
    click 100 "$(rowY "$k")"
    sleep 0.3

    # The options: spread by mouse; every other round the loops by Shift+Tab from there, and the
    # arrow keys from the file's to none (past found) or back.
    case $((round % 3)) in
        0) click $spreadX $spreadY; spread[$folder]=$((1 - spread[$folder])) ;;
        1) click $spreadX $spreadY; spread[$folder]=$((1 - spread[$folder]))
           if [ "${loops[$folder]}" = 1 ]; then press shift+Tab Down Down; else press shift+Tab Up Up; fi
           loops[$folder]=$((1 - loops[$folder])) ;;
        *) ;;
    esac
    sleep 0.3

    preset=$(presetOf "$work/window/$folder")
    existed=0
    if [ -e "$preset" ]; then existed=1; cp "$preset" "$work/before"; fi

    if ((round % 2)); then press ctrl+s; else click $createX $createY; fi

    if [ "$folder" = Broken ] || [ "$folder" = Harp ]; then
        sleep 1
        hasNoBox || fail "round $round: $folder has problems, and a box opened"
        [ ! -e "$preset" ] || fail "round $round: $folder has problems, and got a preset"
        continue
    fi

    if [ $existed = 0 ]; then
        waitFor 20 test -e "$preset" || fail "round $round: $folder got no preset"
        sleep 0.5
        hasNoBox || fail "round $round: a box opened for a new preset of $folder"
        expectBatchBytes "$folder"
        continue
    fi

    waitFor 20 hasBox || fail "round $round: no box before replacing $folder's preset"
    sleep 0.3
    [ "$(boxes | wc -l)" = 1 ] || fail "round $round: $(boxes | wc -l) boxes for one press of Create"
    box=$(boxes | head -n 1)
    boxesSeen=$((boxesSeen + 1))
    answer=$((boxesSeen % 6))
    case $answer in
        0) activate "$box"; xdotool key --clearmodifiers Return; replaced=1 ;;
        1) activate "$box"; xdotool key --clearmodifiers Escape; replaced=0 ;;
        2) activate "$box"; xdotool mousemove --window "$box" 268 168 sleep 0.1 click 1; replaced=1 ;;
        3) activate "$box"; xdotool keydown Return sleep 0.8 keyup Return; replaced=1 ;;
        4) "$sendKeyTool" "$box" Return; replaced=1 ;;
        5) activate "$box"; xdotool key --clearmodifiers KP_Enter; replaced=1 ;;
    esac
    waitFor 10 hasNoBox || fail "round $round: the box stayed after answer $answer"
    # A key held or repeated on the box presses nothing after it.
    sleep 1
    hasNoBox || fail "round $round: another box came after answer $answer"

    if [ $replaced = 1 ]; then
        expectBatchBytes "$folder"
    else
        cmp -s "$preset" "$work/before" || fail "round $round: Keep changed $folder's preset"
    fi
done

import -window "$window" "$artefacts/map-soak-end.png"
hasNoBox || fail "a box is left behind"
activate "$window" && { xdotool key --clearmodifiers ctrl+q 2> /dev/null || true; }
timeout 10 tail --pid="$appPid" -f /dev/null || fail "the program did not end on Ctrl+Q"
status=0
wait "$appPid" || status=$?
[ "$status" = 0 ] || fail "exit status $status"
if grep -E "Leaked objects|JUCE Assertion|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$artefacts/map-soak-stderr.txt"; then
    fail "the program reported problems on standard error"
fi
stopDisplay
log "$rounds rounds, $boxesSeen boxes, each answered once"
