#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real Sorvane.exe under Wine on the Wine session's virtual display: the window as
# designed (size, control positions and colours, read from its pixels), Browse through the
# system's folder panel (typing the path), Create, the result box, the folder opened in Explorer,
# the License button and a link opening their pages in the browser, and a clean exit with
# status 0.
# Usage: end-to-end.sh <Wine prefix> <Sorvane.exe> <fixtures folder> <folder for artefacts>
#
# Text is never compared as pixels: MinGW builds of the framework draw text with GDI, and Wine
# substitutes its own fonts, so only positions and colours are checked.
set -euo pipefail

prefix=$1
program=$2
fixtures=$3
artefacts=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=end-to-end
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"

# The Explorer window that the program opened is closed at the end too.
folderName=
endAlso() {
    for window in ${folderName:+$(windowsOf explorer.exe "$folderName")}; do
        xdotool mousemove --window "$window" 300 10 click 1 key alt+F4 2> /dev/null || true
    done
}

findWindow() { windowsOf "$@" | head -n 1; }
hasWindow() { [ -n "$(findWindow "$1" "$2")" ]; }

# A name of this run's own, so that an Explorer window left by another run cannot pass for ours.
folderName="Piano $(basename "$work")"
folder="$work/$folderName"
mkdir "$folder"
touch "$folder/b.wav" "$folder/a.wav" "$folder/notes.txt"
windowsFolder=$("$wine" "$prefix" winepath.exe -w "$folder" 2> /dev/null | tr -d '\r')
[ -n "$windowsFolder" ] || fail "winepath gave no Windows path for $folder"

# Wine hands the pages that Windows programs open to the desktop's browser through xdg-open; a
# stand-in records the address instead.
export PATH="$here/../stubs:$PATH"
export SORVANE_TEST_OPENER_LOG="$work/browser.log"

startUntilWindow 60 "$artefacts/output.txt" "hasWindow sorvane.exe Sorvane" \
    "$wine" "$prefix" "$program" --some-ignored-argument || fail "no window titled Sorvane"
window=$(findWindow sorvane.exe Sorvane)
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ { print $2 }' <<< "$geometry")
height=$(awk '/Height:/ { print $2 }' <<< "$geometry")
left=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$geometry")
top=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$geometry")
[ "$width" = 600 ] && [ "$height" = 300 ] || fail "the window is ${width}x${height}, not 600x300"
# Centred on the 1280 x 800 screen.
[ "$left" = 340 ] && [ "$top" = 250 ] || fail "the window is at $left,$top, not centred at 340,250"

shot() { # shot <name>: a screenshot of the main window
    import -window "$window" "$artefacts/$1.png"
}
pixel() { # pixel <image> <x> <y>: the colour as #RRGGBB
    convert "$artefacts/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}
countColour() { # countColour <image> <x> <y> <width> <height> <#RRGGBB>: pixels of exactly that colour
    convert "$artefacts/$1.png" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | grep -c "$6" || true
}
countNotBlack() { # countNotBlack <image> <x> <y> <width> <height>
    convert "$artefacts/$1.png" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | grep -v '^#' | grep -vc '#000000' || true
}
expectPixel() { # expectPixel <image> <x> <y> <#RRGGBB> <what>
    local colour
    colour=$(pixel "$1" "$2" "$3")
    [ "$colour" = "$4" ] || fail "$5: pixel $2,$3 is $colour, not $4"
}

# Wait until the dialog has painted (the logo's blue is there), then check the layout.
logoPainted() { shot dialog && [ "$(pixel dialog 380 33)" = '#00C4FF' ]; }
waitFor 20 logoPainted || fail "the dialog never painted its logo"
sleep 0.5
shot dialog

black='#000000'
expectPixel dialog 300 60 "$black" "background"
expectPixel dialog 100 210 "$black" "background"
# Browse has the keyboard focus when the window opens, marked by a ring in the promotion blue.
buttonColour=$(pixel dialog 12 173)
[ "$buttonColour" != "$black" ] || fail "Create has no fill at 12,173"
expectPixel dialog 7 98 '#00C4FF' "the focus mark left of Browse"
expectPixel dialog 72 85 '#00C4FF' "the focus mark above Browse"
focusedColour=$(pixel dialog 12 98)
[ "$focusedColour" != "$black" ] || fail "Browse has no fill at 12,98"
# Each text button: its fill just inside both ends, black just outside them (and outside the
# focus mark) (x, y, width, height).
for bounds in "8 86 128 24 Browse" "8 161 128 24 Create" "400 156 80 24 License" "504 156 80 24 Help"; do
    read -r x y w h name <<< "$bounds"
    middle=$((y + h / 2))
    fill=$buttonColour
    [ "$name" != Browse ] || fill=$focusedColour
    expectPixel dialog $((x + 3)) $middle "$fill" "$name's left end"
    expectPixel dialog $((x + w - 4)) $middle "$fill" "$name's right end"
    expectPixel dialog $((x - 3)) $middle "$black" "left of $name"
    expectPixel dialog $((x + w + 2)) $middle "$black" "right of $name"
    expectPixel dialog $((x + 20)) $((y - 3)) "$black" "above $name"
    expectPixel dialog $((x + 20)) $((y + h + 2)) "$black" "below $name"
done
# The number box: the value box on the left, its two step buttons in the button colour.
expectPixel dialog 95 136 "$buttonColour" "the decrement button"
expectPixel dialog 130 136 "$buttonColour" "the increment button"
expectPixel dialog 50 128 "$black" "inside the value box"
# The logo at the top right, in its blue, starting right of x 365.
expectPixel dialog 380 33 '#00C4FF' "the logo"
expectPixel dialog 362 33 "$black" "left of the logo"
# Texts: the heading and the notice in white, the promotion line in its blue, the labels and the
# download link where they belong, and nothing between the rows.
[ "$(countColour dialog 13 9 331 30 '#FFFFFF')" -gt 20 ] || fail "no white heading"
[ "$(countColour dialog 13 235 443 30 '#FFFFFF')" -gt 100 ] || fail "no white copyright notice"
[ "$(countColour dialog 13 235 443 30 '#00C4FF')" -eq 0 ] || fail "the copyright notice is not white"
[ "$(countColour dialog 13 265 523 30 '#00C4FF')" -gt 100 ] || fail "no blue promotion line"
[ "$(countNotBlack dialog 151 86 433 24)" -gt 50 ] || fail "no folder label"
[ "$(countNotBlack dialog 151 124 216 24)" -gt 50 ] || fail "no note label"
[ "$(countNotBlack dialog 392 123 200 24)" -gt 50 ] || fail "no download link"
[ "$(countNotBlack dialog 0 190 600 40)" -eq 0 ] || fail "something is drawn between the buttons and the notice"
[ "$(countNotBlack dialog 139 86 11 100)" -eq 0 ] || fail "something is drawn between the first column (and its focus mark) and the labels"
log "window 600x300 at $left,$top with its controls, logo and texts in place"

# Browse: the system's folder panel; the path is typed into its name field.
clickUntil 72 98 "Browse" 15 hasWindow sorvane.exe "Open Folder"
panel=$(findWindow sorvane.exe "Open Folder")
sleep 1
import -window "$panel" "$artefacts/folder-panel.png"
panelGeometry=$(xwininfo -id "$panel")
panelLeft=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$panelGeometry")
panelTop=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$panelGeometry")
panelHeight=$(awk '/Height:/ { print $2 }' <<< "$panelGeometry")
# The name field runs along the bottom of the panel, right of its caption.
xdotool mousemove $((panelLeft + 450)) $((panelTop + panelHeight - 41)) click 1
sleep 0.3
xdotool type --delay 20 "$windowsFolder"
xdotool key Return
panelClosed() { ! hasWindow sorvane.exe "Open Folder"; }
waitFor 15 panelClosed ||
    fail "the folder panel did not close after the path was typed"
# The path is longer than "(No folder defined)", so the label now reaches further right.
[ "$(countNotBlack dialog 300 86 284 24)" -eq 0 ] || fail "the folder label was not empty right of x 300 at the start"
labelShowsPath() { shot dialog-with-folder && [ "$(countNotBlack dialog-with-folder 300 86 284 24)" -gt 0 ]; }
waitFor 15 labelShowsPath || fail "the folder label does not show the chosen path"

# Create: the preset is written and the result box comes up, before the folder is opened.
boxShown() { [ "$(countWindows sorvane.exe Sorvane)" -ge 2 ]; }
boxClosed() { [ "$(countWindows sorvane.exe Sorvane)" -eq 1 ]; }
clickUntil 72 173 "Create" 15 boxShown
box=$(windowsOf sorvane.exe Sorvane | grep -vx "$window" | head -n 1)
sleep 0.5
import -window "$box" "$artefacts/created-box.png"
cmp -s "$folder/$folderName.dspreset" "$fixtures/two-samples.dspreset" || fail "the written preset differs from the reference"
hasWindow explorer.exe "$folderName" && fail "the folder was opened before the box was closed"
boxGeometry=$(xwininfo -id "$box")
boxWidth=$(awk '/Width:/ { print $2 }' <<< "$boxGeometry")
boxHeight=$(awk '/Height:/ { print $2 }' <<< "$boxGeometry")
boxLeft=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$boxGeometry")
boxTop=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$boxGeometry")
log "result box ${boxWidth}x${boxHeight} at $boxLeft,$boxTop; the preset matches the reference"

# OK, the framework's one button, centred near the bottom of the box; then Explorer shows the folder.
for attempt in 1 2 3; do
    xdotool mousemove $((boxLeft + boxWidth / 2)) $((boxTop + boxHeight - 38)) sleep 0.3 click 1
    waitFor 5 boxClosed && break
    log "the click on OK was lost (attempt $attempt); clicking again"
    import -window root "$artefacts/lost-click-on-ok-$attempt.png"
done
boxClosed || fail "the result box did not close"
waitFor 30 hasWindow explorer.exe "$folderName" || fail "Explorer did not open the folder"
sleep 1
explorer=$(findWindow explorer.exe "$folderName")
import -window "$explorer" "$artefacts/explorer.png"
log "Explorer shows the folder"
explorerClosed() { ! hasWindow explorer.exe "$folderName"; }
xdotool mousemove --window "$explorer" 600 440 click 1 sleep 0.3 key alt+F4
waitFor 15 explorerClosed || fail "Explorer did not close"

# The License button and the download link open their pages in the browser.
openedPage() { # openedPage <address>: the browser was asked for exactly that page
    [ -s "$SORVANE_TEST_OPENER_LOG" ] && printf '1\0%s\0' "$1" | cmp -s - "$SORVANE_TEST_OPENER_LOG"
}
clickUntil 440 168 "License" 20 openedPage "https://brimwell.example/dslicenseagreement"
rm -f "$SORVANE_TEST_OPENER_LOG"
clickUntil 492 135 "the download link" 20 openedPage "https://brimwell.example/decentsampler"
log "the License button and the download link opened their pages in the browser"

# Close the window as a user would (Alt+F4 goes to the window's close command); exit status 0.
xdotool mousemove $((left + 300)) $((top + 210)) click 1 sleep 0.3 key alt+F4
status=0
programEnded() { ! kill -0 "$appPid"; }
waitFor 20 programEnded || fail "the program did not end after its window was closed"
wait "$appPid" || status=$?
appPid=
[ "$status" = 0 ] || fail "exit status $status after closing the window"
log "passed; screenshots in $artefacts"
