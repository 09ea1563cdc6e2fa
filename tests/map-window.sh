#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives Sorvane Map in a real window under a virtual display with a window manager, as a user
# would: opened through Browse (a stand-in folder panel), by a drop and by argument with sorvane-batch's options, Ctrl+S writes
# exactly the bytes that sorvane-batch writes with the same options; a folder with a problem gets
# no preset; the box before replacing a preset keeps it byte for byte on Escape and replaces it
# on Return; Ctrl+S sent to the window as events while another program has the keyboard writes
# as well; Make library writes sorvane-batch's library of the presets written; the octave
# hint's button fixes a folder named with middle C as C5; Create all writes every folder that is
# ready and ends with a summary of what it wrote; a sample renamed on disk after the folder was
# read is read again before anything is written; the map's editing keys sent to the window while
# another program has the keyboard edit the map; Layers and Choke hats set from the keyboard write
# sorvane-batch's bytes for --layers=loudness --no-choke, and the choices file kept gives
# sorvane-batch those bytes. A screenshot of each state goes into the artefacts.
# Usage: map-window.sh <path to sorvane-map> <path to sorvane-batch> <path to SorvaneMapFixtures> <folder for artefacts> <path to the XDND drop tool> <path to SorvaneWriteTones>
set -euo pipefail

program=$1
batch=$2
fixtures=$3
artefacts=$4
dropTool=$5
tones=$6
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=map-window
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

# The window's folders and sorvane-batch's, laid out alike.
"$fixtures" "$work/window"
"$fixtures" "$work/batch"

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
# pressUntilBox <what> <keys...>: presses the keys until a box opens. Right after a box has
# closed, the window manager may still be handing the keyboard back when the key is typed: the
# key is pressed again, and logged, up to three times. A second box would fail the test.
pressUntilBox() {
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
# The window says in its folder line when the folder is read and heard to its end; from outside,
# the sign is that its reading leaves the files alone: the test waits until Ctrl+S has written.
presetOf() { echo "$1/$(basename "$1").dspreset"; }
sameAsBatch() { cmp -s "$(presetOf "$work/window/$1")" "$(presetOf "$work/batch/$1")"; }

#### Each fixture, with the options sorvane-batch is given: Ctrl+S writes the same bytes.
cases=(
    "Cello|--map=names"
    "Cello|--map=names --middle-c=C3 --no-spread"
    "Cello|"
    "Strings|--map=files"
    "Strings|--map=auto --no-loops"
    "Strings|--map=names --middle-c=C3"
    "Drums|--map=names"
    "Piano|--map=names"
    "Harp|--map=names --middle-c=C5"
    "Harp|--map=pitch"
    "Vibes|"
    "Vibes|--map=names --no-pitch-check"
)
n=0
for c in "${cases[@]}"; do
    n=$((n + 1))
    folder=${c%%|*}
    read -r -a options <<< "${c#*|}"
    rm -f "$(presetOf "$work/window/$folder")" "$(presetOf "$work/batch/$folder")"
    batchOptions=("${options[@]}")
    # sorvane-map maps in auto where no mode is given; sorvane-batch is told so.
    [[ " ${options[*]} " == *" --map="* ]] || batchOptions+=(--map=auto)
    "$batch" --quiet "${batchOptions[@]}" "$work/batch/$folder" || fail "sorvane-batch ${batchOptions[*]} $folder failed"
    start "case-$n" "${options[@]}" "$work/window/$folder"
    press ctrl+s
    waitFor 20 test -e "$(presetOf "$work/window/$folder")" || fail "${options[*]} $folder: Ctrl+S wrote no preset"
    sameAsBatch "$folder" || fail "${options[*]} $folder: the preset differs from sorvane-batch's: $(diff "$(presetOf "$work/window/$folder")" "$(presetOf "$work/batch/$folder")" | head -n 20)"
    hasNoBox || fail "${options[*]} $folder: a box is open after writing a new preset"
    shot "written-$n-$folder"
    finish "case-$n"
    log "${options[*]:-(no options)} $folder: the same bytes as sorvane-batch"
done

#### Ctrl+O opens the folder the panel chooses, and a dropped folder opens beside it.
export PATH="$here/stubs:$PATH"
export SORVANE_TEST_PANEL_CHOICE="$work/window/Drums"
rm -f "$(presetOf "$work/window/Drums")" "$(presetOf "$work/window/Piano")"
start opening
press ctrl+o
sleep 2
press ctrl+s
waitFor 20 test -e "$(presetOf "$work/window/Drums")" || fail "opening: Ctrl+O and Ctrl+S wrote no preset for the folder chosen"
"$dropTool" "$window" 600 250 "$work/window/Piano" || fail "opening: the window did not take the dropped folder"
sleep 2
press ctrl+s
waitFor 20 test -e "$(presetOf "$work/window/Piano")" || fail "opening: Ctrl+S wrote no preset for the dropped folder"
shot opened-by-browse-and-drop
for folder in Drums Piano; do
    rm -f "$(presetOf "$work/batch/$folder")"
    "$batch" --quiet --map=auto "$work/batch/$folder"
    sameAsBatch "$folder" || fail "opening: $folder's preset differs from sorvane-batch --map=auto's"
done
finish opening
unset SORVANE_TEST_PANEL_CHOICE

#### A folder with a problem writes nothing.
start broken "$work/window/Broken"
sleep 2
press ctrl+s
sleep 2
[ ! -e "$(presetOf "$work/window/Broken")" ] || fail "Broken: a folder with problems got a preset"
hasNoBox || fail "Broken: a box is open"
shot problems-broken
finish broken

#### Ctrl+S sent to the window as events, as scripts and other programs send keys, while another
#### program's window has the keyboard: the preset is written all the same.
rm -f "$(presetOf "$work/window/Cello")" "$(presetOf "$work/batch/Cello")"
"$batch" --quiet --map=names "$work/batch/Cello"
start sent --map=names "$work/window/Cello"
sleep 2
xmessage -title "another program" "another program" &
otherPid=$!
pids+=($otherPid)
other=
findOther() { other=$(xdo search --onlyvisible --name '^another program$' | head -n 1); [ -n "$other" ]; }
waitFor 10 findOther || fail "sent: xmessage showed no window"
xdo windowactivate --sync "$other"
[ "$(xdotool getwindowfocus)" != "$window" ] || fail "sent: the map window still has the keyboard"
xdotool key --window "$window" ctrl+s
waitFor 20 test -e "$(presetOf "$work/window/Cello")" || fail "sent: Ctrl+S sent to the window wrote no preset"
sameAsBatch Cello || fail "sent: the preset differs from sorvane-batch's"
kill "$otherPid" 2> /dev/null || true
finish sent
log "sent: Ctrl+S sent to the window while another program had the keyboard wrote sorvane-batch's bytes"

#### The map's editing keys sent to the window as other programs send them, while another
#### program's window has the keyboard: they edit the map where the keyboard last was in it.
rm -f "$work/window/Cello/Cello.sorvane"
start editing --map=names "$work/window/Cello"
sleep 2
# The lowest zone, Cello C2.wav, clicked on the map: the map has the keyboard.
xdo windowactivate --sync "$window"
xdo mousemove --window "$window" 400 200 click 1
sleep 0.5
xmessage -title "another program" "another program" &
otherPid=$!
pids+=($otherPid)
waitFor 10 findOther || fail "editing: xmessage showed no window"
xdo windowactivate --sync "$other"
[ "$(xdotool getwindowfocus)" != "$window" ] || fail "editing: the map window still has the keyboard"
send() { for key in "$@"; do xdotool key --window "$window" "$key"; sleep 0.3; done; }
# The next zone out, undone and redone both ways; every zone out, and that undone.
send Right Delete ctrl+z ctrl+shift+z ctrl+z ctrl+y ctrl+a Delete ctrl+z
shot editing-keys-sent
kill "$otherPid" 2> /dev/null || true
finish editing
expected=$'Sorvane choices 1\nmode names\n\nsample "Cello D#2 v1.wav"\n  left-out'
[ "$(cat "$work/window/Cello/Cello.sorvane" 2> /dev/null)" = "$expected" ] \
    || fail "editing: the keys sent left the choices $(cat "$work/window/Cello/Cello.sorvane" 2> /dev/null || echo none), not Cello D#2 v1.wav left out"
rm -f "$work/window/Cello/Cello.sorvane"
log "editing: Right, Delete, Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and Ctrl+A sent to the window edited the map"

#### The replace box: Escape keeps the old preset byte for byte, Return replaces it.
printf 'an old preset\r\n' > "$(presetOf "$work/window/Cello")"
cp "$(presetOf "$work/window/Cello")" "$work/old-preset"
rm -f "$(presetOf "$work/batch/Cello")"
"$batch" --quiet --map=names "$work/batch/Cello"
start replace --map=names "$work/window/Cello"
press ctrl+s
waitFor 20 hasBox || fail "replace: no box before replacing a preset"
box=$(boxes | head -n 1)
sleep 0.3
import -window "$box" "$artefacts/replace-box.png"
press Escape
waitFor 10 hasNoBox || fail "replace: Escape did not close the box"
cmp -s "$(presetOf "$work/window/Cello")" "$work/old-preset" || fail "replace: Keep changed the old preset"
pressUntilBox replace ctrl+s || fail "replace: no box the second time"
press Return
waitFor 10 hasNoBox || fail "replace: Return did not close the box"
waitFor 10 sameAsBatch Cello || fail "replace: Return did not replace the preset with sorvane-batch's bytes"
shot replaced

# Make library: Ctrl+L asks for its file and name, named after the folder it packs; Return makes
# it, with sorvane-batch's bytes.
pressUntilBox library ctrl+l || fail "library: no box after Ctrl+L"
sleep 0.3
import -window "$(boxes | head -n 1)" "$artefacts/library-box.png"
press Return
waitFor 10 hasNoBox || fail "library: Return did not close the box"
waitFor 10 test -e "$work/window/Cello.dslibrary" || fail "library: no library written"
"$batch" --quiet --map=names --library="$work/batch/batch.dslibrary" --library-name=Cello "$work/batch/Cello"
cmp -s "$work/window/Cello.dslibrary" "$work/batch/batch.dslibrary" || fail "library: the library differs from sorvane-batch's"
finish replace

#### The octave hint's button: names that count middle C as C5 are read so.
rm -f "$(presetOf "$work/window/Harp")" "$(presetOf "$work/batch/Harp")"
"$batch" --quiet --map=auto --middle-c=C5 "$work/batch/Harp"
start hint "$work/window/Harp"
sleep 3
shot hint-offered
press ctrl+s
sleep 1
[ ! -e "$(presetOf "$work/window/Harp")" ] || fail "hint: the folder got a preset before the hint was taken"
# The hint's button comes after the controls, the folders, the map and the table: the 17th Tab
# from Browse, where the focus starts (the Cancel button is disabled once the folder is heard).
press $(printf 'Tab %.0s' $(seq 17)) Return
sleep 1
shot hint-taken
press ctrl+s
waitFor 20 test -e "$(presetOf "$work/window/Harp")" || fail "hint: the hint's button did not settle the folder"
sameAsBatch Harp || fail "hint: the preset differs from sorvane-batch --middle-c=C5's"
finish hint
# The hint taken is the folder's choice, kept beside its preset for the next time it is opened.
grep -qx 'middle-c C5' "$work/window/Harp/Harp.sorvane" || fail "hint: the folder's choices file does not keep middle C as C5"

#### Layers by loudness and Choke hats off, set from the keyboard in a kit of numbered snares
#### and two hats: sorvane-batch's bytes for --layers=loudness --no-choke, kept in the choices
#### file, from which sorvane-batch writes the same bytes again.
for side in window batch; do
    kit="$work/kits-$side/Kit"
    mkdir -p "$kit"
    "$tones" "$kit/SN_01.wav" hit,level=0.05,seed=7 "$kit/SN_02.wav" hit,level=0.1,seed=7 \
        "$kit/SN_03.wav" hit,level=0.4,seed=7 "$kit/HH Closed.wav" hit,seconds=0.2,decay=0.05,seed=2 \
        "$kit/HH Open.wav" hit,seconds=1.5,decay=2,seed=3 || fail "kit: the tones could not be written"
done
kit="$work/kits-window/Kit"
"$batch" --quiet --map=auto --layers=loudness --no-choke "$work/kits-batch/Kit" || fail "kit: sorvane-batch failed"
start kit "$kit"
sleep 3
# Layers is the 12th Tab from Browse (past the disabled Cancel), Choke hats the 13th.
press $(printf 'Tab %.0s' $(seq 12)) Down Tab space
sleep 1
shot kit-options
press ctrl+s
waitFor 20 test -e "$(presetOf "$kit")" || fail "kit: Ctrl+S wrote no preset"
cmp -s "$(presetOf "$kit")" "$(presetOf "$work/kits-batch/Kit")" \
    || fail "kit: the preset differs from sorvane-batch --layers=loudness --no-choke's: $(diff "$(presetOf "$kit")" "$(presetOf "$work/kits-batch/Kit")" | head -n 20)"
finish kit
[ "$(cat "$kit/Kit.sorvane")" = $'Sorvane choices 2\nmode auto\nlayers loudness\nchoke off' ] \
    || fail "kit: the choices file holds $(cat "$kit/Kit.sorvane")"
cp "$kit/Kit.sorvane" "$work/kits-batch/Kit/"
rm "$(presetOf "$work/kits-batch/Kit")"
"$batch" --quiet "$work/kits-batch/Kit" || fail "kit: sorvane-batch failed on the choices file"
cmp -s "$(presetOf "$kit")" "$(presetOf "$work/kits-batch/Kit")" \
    || fail "kit: sorvane-batch did not write the window's bytes from its choices file"
log "kit: Layers and Choke hats wrote sorvane-batch's bytes, and its choices file gives them to sorvane-batch"

#### Create all (Ctrl+Shift+S) writes every folder that is ready, and none with problems.
rm -f "$work"/window/*/*.dspreset "$work"/window/*/*.sorvane "$work"/batch/*/*.dspreset
"$batch" --quiet --map=auto --recursive "$work/batch" || true
start all --recursive "$work/window"
press ctrl+shift+s
for folder in Cello Drums Piano Strings; do
    waitFor 20 test -e "$(presetOf "$work/window/$folder")" || fail "all: Create all wrote no preset for $folder"
    sameAsBatch "$folder" || fail "all: $folder's preset differs from sorvane-batch --recursive's"
done
sleep 1
for folder in Broken Harp; do
    [ ! -e "$(presetOf "$work/window/$folder")" ] || fail "all: $folder has problems, and got a preset"
done
# It ends with a box of what was written and what was not; Return closes it.
waitFor 20 hasBox || fail "all: no summary of what Create all wrote"
sleep 0.3
import -window "$(boxes | head -n 1)" "$artefacts/created-all-summary.png"
press Return
waitFor 10 hasNoBox || fail "all: Return did not close the summary"
shot created-all
finish all

#### A sample renamed on disk after the folder was read: Ctrl+S writes nothing of the folder as
#### it was, but reads it again, and the next Ctrl+S writes a preset that names the new file.
rm -f "$(presetOf "$work/window/Strings")" "$(presetOf "$work/batch/Strings")"
start renamed --map=files "$work/window/Strings"
sleep 3
shot renamed-before
for side in window batch; do
    mv "$work/$side/Strings/Strings C3.wav" "$work/$side/Strings/Strings low.wav"
done
"$batch" --quiet --map=files "$work/batch/Strings" || fail "renamed: sorvane-batch failed on the folder renamed"
press ctrl+s
sleep 2
[ ! -e "$(presetOf "$work/window/Strings")" ] || fail "renamed: Ctrl+S wrote the plan of the folder as it was before the rename: $(grep -o 'path= *"[^"]*"' "$(presetOf "$work/window/Strings")" | tr '\n' ' ')"
shot renamed-read-again
sleep 1
press ctrl+s
waitFor 20 test -e "$(presetOf "$work/window/Strings")" || fail "renamed: the second Ctrl+S wrote no preset"
! grep -q 'Strings C3.wav' "$(presetOf "$work/window/Strings")" || fail "renamed: the preset names Strings C3.wav, which is not there"
sameAsBatch Strings || fail "renamed: the preset differs from sorvane-batch's of the folder renamed: $(diff "$(presetOf "$work/window/Strings")" "$(presetOf "$work/batch/Strings")" | head -n 20)"
shot renamed-written
finish renamed
log "renamed: a sample renamed after reading was read again, and the preset names only files that are there"

stopDisplay
log "every case passed"
