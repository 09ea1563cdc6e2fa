#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Uses the real program in a real window for a while, as a user would, and counts exactly.
#  1. It starts the program again and again, under openbox and under a second window manager:
#     every window is 600 x 300 and at the same centred place, and Ctrl+Q ends it with status 0.
#  2. In one running program, rounds of Browse (the stand-in panel answering at once, after a
#     while, failing at once or killed), now and then a start note typed, and Create by mouse or
#     by Tab and Return, its box closed with Return or with a click on OK, now and then License
#     after it. Keys come through the keyboard (Return, or the keypad's Enter, now and then held
#     until the desktop repeats it) or as events sent to the window, as other programs send them.
#     After a start note is typed, the number box keeps the focus and Tab goes on to Create.
#     Every Browse press runs the panel once, every Create press brings one box, each checked
#     right after its press, and every preset holds the bytes that sorvane-batch writes for the
#     note typed.
#  3. The program left idle uses less than 5% of a core (20% in the sanitizers' slower build),
#     has left no finished process behind, and Ctrl+Q ends it with status 0.
# Keys go out as a press and a release of their own, so that no key is left held down when
# xdotool gives up on a window that has gone (a held key repeats).
# It ends only the processes it started, by their ids.
# Usage: soak.sh <path to Sorvane> <path to sorvane-batch> <folder for artefacts> <path to SendKey> [idle limit, % of a core]
set -euo pipefail

program=$1
batch=$2
artefacts=$3
sendKeyTool=$4
# Idle, the program still polls for tooltips (the framework's tooltip window checks the mouse
# about eight times a second): some 1% of a core here. A program that spins takes far more. The
# sanitizers' debug build does each of those checks several times slower, so it gets more room.
idleLimit=${5:-5}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=soak
. "$here/helpers.sh"
waitForInterval=0.05
mkdir -p "$artefacts"
rm -f "$artefacts"/soak-*

work=$(mktemp -d)
appPid=
trap cleanup EXIT

round="(none)"
failureDetails() { # a picture of the whole screen as it was, and the counts
    local shot="$artefacts/soak-failure.png"
    import -window root "$shot" 2>/dev/null || true
    echo "soak: round $round did: ${did:-}" >&2
    echo "soak: round $round; Browse presses $browses, panel runs $(panelRuns); Create presses $creates, boxes $boxesSeen; screenshot $shot" >&2
}

xdo() { xdotool "$@" 2>/dev/null; }
key() { # key <key> [seconds held]: one press and one release, sent whatever became of the press
    did+="key $1${2:+ held $2}; "
    if [ "${2:-0}" != 0 ]; then heldKeys=$((heldKeys + 1)); fi
    xdo keydown "$1" || true
    [ -z "${2:-}" ] || sleep "$2"
    xdo keyup "$1" || true
}
# Now and then a key is held past the point where the desktop starts repeating it, as a slow
# finger does: it is still one press.
holdTime() { [ $((RANDOM % 3)) = 0 ] && echo 0.9 || echo 0; }
sendKey() { # sendKey <window> <key>: a press and a release sent to the window as events
    did+="sent $2 to $1; "
    sentKeys=$((sentKeys + 1))
    "$sendKeyTool" "$1" "$2" || true
}
pressKey() { # pressKey <window>: Return or the keypad's Enter, by keyboard or sent, now and then held
    case $((RANDOM % 4)) in
        0) sendKey "$1" Return ;;
        1) keypadEnters=$((keypadEnters + 1)); key KP_Enter "$( [ $((RANDOM % 2)) = 0 ] && echo 1.5 || echo 0)" ;;
        *) key Return "$(holdTime)" ;;
    esac
}
click() {
    did+="click $2,$3 in $1; "
    xdo mousemove --window "$1" "$2" "$3" && xdo click 1
}

window=
findWindow() {
    window=$(xdo search --onlyvisible --name '^Sorvane$' | head -n 1)
    [ -n "$window" ]
}
start() { # start <name>: starts the program and waits for its window
    "$program" 2> "$artefacts/soak-stderr-$1.txt" &
    appPid=$!
    pids+=($appPid)
    waitFor 20 findWindow || fail "$1: no window titled Sorvane"
}
finish() { # finish <name>: ends the program with Ctrl+Q and checks its exit status and errors
    local status=0
    xdo windowactivate --sync "$window" || true
    xdo keydown ctrl || true
    key q
    xdo keyup ctrl || true
    timeout 10 tail --pid="$appPid" -f /dev/null || fail "$1: Ctrl+Q did not end the program"
    wait "$appPid" || status=$?
    [ "$status" = 0 ] || fail "$1: exit status $status"
    if grep -E "Leaked objects|JUCE Assertion|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$artefacts/soak-stderr-$1.txt"; then
        fail "$1: the program reported problems on standard error"
    fi
}

# Client area and frame of the window: "x y width height left right top bottom".
geometry() {
    local info extents
    info=$(xwininfo -id "$window")
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
    [ -n "$extents" ] || return 1
    echo "$(awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }' <<< "$info") $extents"
}

#### 1. Every start centred and 600 x 300.
browses=0 creates=0 boxesSeen=0 heldKeys=0 sentKeys=0 keypadEnters=0
panelRuns() { [ -f "$work/panel-runs" ] && wc -l < "$work/panel-runs" || echo 0; }

checkStarts() { # checkStarts <window manager> <number of starts>
    startDisplay "$1"
    local first="" i
    for i in $(seq 1 "$2"); do
        round="$1 start $i"
        start "$1-$i"
        local g=""
        # The window manager frames the window and says so; the place is read once it has.
        sleep 0.3
        waitFor 5 eval 'g=$(geometry)' || fail "$1 start $i: the window manager does not report the window's frame"
        read -r x y w h left right top bottom <<< "$g"
        [ "$w"x"$h" = 600x300 ] || fail "$1 start $i: the window is ${w}x$h, not 600x300"
        # The framework centres the window's 600 x 300 in the screen, and the window manager puts
        # the frame's corner where the framework asked.
        local expected="$(((1280 - 600) / 2 + left)) $(((800 - 300) / 2 + top))"
        [ "$x $y" = "$expected" ] || fail "$1 start $i: the window is at $x $y, not centred at $expected (frame $left $right $top $bottom)"
        [ -z "$first" ] || [ "$first" = "$x $y" ] || fail "$1 start $i: the window is at $x $y, the first start was at $first"
        first="$x $y"
        finish "$1-$i"
    done
    echo "soak: $2 starts under $1, each at $first and 600x300"
    stopDisplay
}
checkStarts openbox 20
if command -v icewm > /dev/null; then
    checkStarts icewm 10
else
    echo "soak: icewm is not installed, so the starts were checked under openbox only" >&2
fi

#### 2. Rounds in one running program.
folder="$work/ Cello "
mkdir "$folder"
touch "$folder/C2.wav" "$folder/D#2.wav" "$folder/F#2.wav"
# What the preset must hold for a start note: sorvane-batch writes the window's bytes, as other
# tests show; it writes into a copy of the folder under the same name.
expectedFor() { # expectedFor <note>: path of the expected preset
    local copy="$work/expected-$1/ Cello "
    if [ ! -f "$copy/ Cello .dspreset" ]; then
        mkdir -p "$copy"
        cp "$folder"/*.wav "$copy/"
        "$batch" --quiet --start-note="$1" -- "$copy" > /dev/null || fail "sorvane-batch could not write the expected preset for note $1"
    fi
    echo "$copy/ Cello .dspreset"
}

export PATH="$here/stubs:$PATH"
export SORVANE_TEST_PANEL_CONTROL="$work/panel-control"
export SORVANE_TEST_PANEL_RUNS="$work/panel-runs"
export SORVANE_TEST_OPENER_LOG="$work/opener.log"
unset SORVANE_TEST_PANEL_CHOICE SORVANE_TEST_PANEL_DELAY SORVANE_TEST_PANEL_HOLD SORVANE_TEST_PANEL_LOG

startDisplay openbox
start rounds
# The first window of a session has the keyboard once openbox has handed it over.
waitFor 10 eval '[ "$(xdo getwindowfocus)" = "$window" ]' || fail "the window does not get the keyboard on start"

# The control with the keyboard focus is outlined in the program's blue; the outline's left edge
# runs at x = 6 beside the controls of the left column.
hasFocusOutlineAt() { # hasFocusOutlineAt <y>
    import -window "$window" "$work/focus.png" 2> /dev/null && [ "$(convert "$work/focus.png" -format "%[hex:p{6,$1}]" info: | cut -c 1-6)" = 00C4FF ]
}
tabTo() { # tabTo <y>: Tab until the control of the left column at y has the focus
    xdo windowactivate --sync "$window" || true
    sleep 0.2
    for _ in 1 2 3 4 5 6 7 8; do
        hasFocusOutlineAt "$1" && return 0
        key Tab
        sleep 0.15
    done
    return 1
}
boxList() { xdo search --onlyvisible --name '^Sorvane$' | grep -vx "$window" || true; }
oneBox() { box=$(boxList); [ -n "$box" ] && [ "$(wc -l <<< "$box")" = 1 ]; }
noBox() { [ -z "$(boxList)" ]; }
# The stand-in panel runs as the program's child: only that one is looked at, or ended.
settled() { # the panel has run as often as Browse was pressed, and is not running
    [ "$(panelRuns)" = "$browses" ] && ! pgrep -P "$appPid" -x zenity > /dev/null
}

RANDOM=17 # the same rounds on every run
note=60
labelHasFolder=no
for round in $(seq 1 30); do
    # Browse, with the panel's answer of this round.
    mode=$((RANDOM % 4))
    did="panel mode $mode; "
    case $mode in
        0) printf 'SORVANE_TEST_PANEL_CHOICE=%q\n' "$folder" > "$work/panel-control" ;;
        1) printf 'SORVANE_TEST_PANEL_CHOICE=%q\nSORVANE_TEST_PANEL_DELAY=0.7\n' "$folder" > "$work/panel-control" ;;
        2) printf 'SORVANE_TEST_PANEL_CHOICE=\n' > "$work/panel-control" ;;
        3) printf 'SORVANE_TEST_PANEL_CHOICE=%q\nSORVANE_TEST_PANEL_HOLD=%q\n' "$folder" "$work/hold" > "$work/panel-control"
           rm -f "$work/hold.open" "$work/hold.release" ;;
    esac
    browses=$((browses + 1))
    if [ "$round" -gt 1 ] && [ $((RANDOM % 3)) = 0 ]; then
        # From the keyboard: Tab to Browse, then Return.
        tabTo 98 || fail "Tab did not bring the focus to Browse"
        pressKey "$window"
    else
        click "$window" 72 98
    fi
    if [ $mode = 3 ]; then
        # The panel is killed while it is open, as when its desktop session ends.
        waitFor 10 test -e "$work/hold.open" || fail "Browse did not open the panel"
        pkill -P "$appPid" -x zenity || true
    fi
    waitFor 10 settled || fail "Browse pressed $browses times ran the panel $(panelRuns) times"
    case $mode in 0 | 1) labelHasFolder=yes ;; *) labelHasFolder=no ;; esac

    # Now and then a start note, typed into the number box.
    if [ $((RANDOM % 3)) = 0 ]; then
        note=$((RANDOM % 128))
        click "$window" 40 136
        sleep 0.2
        xdo keydown ctrl || true
        key a
        xdo keyup ctrl || true
        for ((i = 0; i < ${#note}; i++)); do key "${note:i:1}"; done
        key Return
        waitFor 2 hasFocusOutlineAt 136 || fail "after a start note was typed and Return pressed, the number box lost the focus"
        typed=yes
    else
        typed=no
    fi

    # Create, by mouse or from the keyboard (Browse has the focus after its press).
    rm -f "$folder/ Cello .dspreset" "$SORVANE_TEST_OPENER_LOG"
    creates=$((creates + 1))
    if [ $typed = yes ] && [ $((RANDOM % 2)) = 0 ]; then
        # One Tab from the number box that kept the focus.
        key Tab
        waitFor 2 hasFocusOutlineAt 173 || fail "Tab after typing a start note did not go on to Create"
        pressKey "$window"
    elif [ $((RANDOM % 2)) = 0 ]; then
        tabTo 173 || fail "Tab did not bring the focus to Create"
        pressKey "$window"
    else
        click "$window" 72 173
    fi
    waitFor 10 oneBox || fail "Create press $creates brought $(boxList | wc -l) boxes"
    boxesSeen=$((boxesSeen + 1))
    sleep 0.2
    oneBox || fail "the box of Create press $creates closed by itself"

    if [ $labelHasFolder = yes ]; then
        waitFor 10 test -f "$folder/ Cello .dspreset" || fail "no preset after Create"
        cmp -s "$folder/ Cello .dspreset" "$(expectedFor "$note")" || fail "the preset differs from the one for note $note"
    else
        [ ! -e "$folder/ Cello .dspreset" ] || fail "a preset was written with no folder chosen"
    fi

    # The box goes with Return (or the keypad's Enter, or a Return sent to it) or with a click
    # on its button.
    if [ $((RANDOM % 2)) = 0 ]; then
        xdo windowactivate --sync "$box" || true
        pressKey "$box"
    else
        read -r bw bh < <(xwininfo -id "$box" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        click "$box" $((bw / 2)) $((bh - 38))
    fi
    waitFor 10 noBox || fail "the box of Create press $creates did not close"
    if [ $labelHasFolder = yes ]; then
        waitFor 10 test -e "$SORVANE_TEST_OPENER_LOG" || fail "the folder was not opened after the box"
    fi
    sleep 0.3
    noBox || fail "a box came back after Create press $creates"
    [ "$(panelRuns)" = "$browses" ] || fail "Browse pressed $browses times ran the panel $(panelRuns) times"

    # Now and then License, right after the box: its page opens once.
    if [ $((RANDOM % 3)) = 0 ]; then
        rm -f "$SORVANE_TEST_OPENER_LOG"
        click "$window" 440 168
        waitFor 10 eval 'grep -q dslicenseagreement "$SORVANE_TEST_OPENER_LOG"' || fail "License after the box did not open the licence page"
    fi
done
round="(after the rounds)"
echo "soak: 30 rounds, $browses Browse presses and $(panelRuns) panel runs, $creates Create presses and $boxesSeen boxes, $heldKeys keys held until they repeated, $keypadEnters presses of the keypad's Enter, $sentKeys keys sent as events"

#### 3. Idle, then Ctrl+Q.
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$appPid/stat"; }
sleep 1
before=$(cpuTicks)
sleep 10
after=$(cpuTicks)
ticksPerSecond=$(getconf CLK_TCK)
percent=$(((after - before) * 100 / (10 * ticksPerSecond)))
echo "soak: idle for 10 s, the program used $((after - before)) ticks of CPU time ($percent% of a core)"
[ "$percent" -lt "$idleLimit" ] || fail "the idle program used $percent% of a core (the limit in this build: $idleLimit%)"
[ "$(panelRuns)" = "$browses" ] || fail "the panel ran by itself while the program was idle"
zombies=$(ps --ppid "$appPid" -o stat= | grep -c '^Z' || true)
[ "$zombies" = 0 ] || fail "the program has $zombies finished processes that nobody waited for"
finish rounds
echo "soak: passed"
